// The module loaded through its exports, with a registered reference-host session on the factory
// data set: what every measurement runs against.
#pragma once

#include <memory>

#include "platform/com_ptr.h"
#include "refhost/class_factories.h"
#include "refhost/data_set.h"
#include "refhost/loaded_module.h"
#include "refhost/session.h"

namespace bench {

using platform::com_ptr;

struct fixture {
    refhost::loaded_module module = refhost::loaded_module::load(refhost::find_module_file());
    std::unique_ptr<refhost::session> session;
    com_ptr<IDDDataModel> model;
    com_ptr<IKernel> kernel;
    com_ptr<IComponentModel> component_model;

    fixture() {
        refhost::register_host_classes();
        session = std::make_unique<refhost::session>(refhost::factory_data_set());
        model = module.create_data_model();
        session->set_data_model(model);
        session->initialise();
        kernel = com_ptr<IKernel>(&session->kernel());
        component_model = com_ptr<IComponentModel>(&session->component_model());
    }
    ~fixture() {
        kernel = nullptr;
        component_model = nullptr;
        model = nullptr;
        session.reset();
    }
};

}  // namespace bench
