// The module's objects linked into the test program: its two classes made directly, never loaded
// from the library file as well, so that the program holds the module's code and statics once.
#pragma once

#include "module/frame/data_model.h"
#include "module/frame/kernel_information.h"
#include "module_fixture.h"

namespace module_test {

struct linked_module {
    com_ptr<IDDDataModel> create_data_model() const { return qrv::make_data_model().query<IDDDataModel>(); }
    com_ptr<IKernelInformation> create_kernel_information() const {
        return qrv::make_kernel_information().query<IKernelInformation>();
    }
};
using linked_module_test = module_test_on<linked_module>;

}  // namespace module_test
