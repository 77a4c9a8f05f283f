// Item references and the plain lists and sets of them.
#pragma once

#include <string>
#include <vector>

#include "host/host_model.h"
#include "refhost/object_base.h"

namespace refhost {

class DDItemRef final : public host_class<IDDItemRef> {
public:
    explicit DDItemRef(std::shared_ptr<call_environment> context);
    STDMETHOD(Init)(BSTR Name, LONG Kind) override;
    STDMETHOD(Name)(BSTR* result) override;
    STDMETHOD(Kind)(LONG* result) override;

    // Described by the name and kind it gives.
    trace_value description(trace_identity identity) const override { return trace_ref{name.get(), kind.get(), identity}; }

    attribute<std::string> name;  // UTF-8
    attribute<LONG> kind{0};      // as given: any code, named or not
};

class DDItemRefList final : public host_class<IDDItemRefList> {
public:
    explicit DDItemRefList(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(IDDItemRef* Ref, LONG Before, LONG After) override;
    STDMETHOD(Count)(LONG* result) override;
    STDMETHOD(Item)(LONG Position, IDDItemRef** result) override;

    std::vector<com_ptr<DDItemRef>> entries;
};

class DDItemRefSet final : public host_class<IDDItemRefSet> {
public:
    explicit DDItemRefSet(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(IDDItemRef** Ref) override;

    std::vector<com_ptr<DDItemRef>> entries;
};

}  // namespace refhost
