// The JSON writing of `qrv410 dump --json`, measured when QRV_DUMP_JSON names a dump to shape it on.
#pragma once

namespace bench {

void register_json_writing_benchmark();

}  // namespace bench
