// The reference host with the module linked into the fuzz target: one session per process, every
// item registered (the eight Init calls), so that each input costs only its own requests.
#pragma once

#include <cstdlib>
#include <iostream>
#include <memory>

#include "module/frame/data_model.h"
#include "platform/hresult_error.h"
#include "refhost/class_factories.h"
#include "refhost/session.h"

namespace fuzz {

inline refhost::session& shared_session() {
    static refhost::session* const host = [] {
        refhost::register_host_classes();
        auto* made = new refhost::session(refhost::factory_data_set());
        made->set_data_model(qrv::make_data_model().query<IDDDataModel>());
        made->initialise();
        return made;
    }();
    return *host;
}

// Ends the run with the message: a finding.
[[noreturn]] inline void finding(const std::string& what) {
    std::cerr << what << "\n";
    std::abort();
}

}  // namespace fuzz
