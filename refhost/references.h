// Item references, the plain lists and sets of them, and the generic item view (IDDItem).
#pragma once

#include <string>
#include <vector>

#include "refhost/object_base.h"

namespace refhost {

class DDItemRef final : public host_class<IDDItemRef> {
public:
    explicit DDItemRef(std::shared_ptr<host_context> context);
    STDMETHOD(Init)(BSTR Name, LONG Kind) override;
    STDMETHOD(Name)(BSTR* result) override;
    STDMETHOD(Kind)(LONG* result) override;

    attribute<std::string> name;  // UTF-8
    attribute<LONG> kind{0};      // as given: any code, named or not
};

class DDItemRefList final : public host_class<IDDItemRefList> {
public:
    explicit DDItemRefList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDItemRef* Ref, LONG Before, LONG After) override;
    STDMETHOD(Count)(LONG* result) override;
    STDMETHOD(Item)(LONG Position, IDDItemRef** result) override;

    std::vector<com_ptr<DDItemRef>> entries;
};

class DDItemRefSet final : public host_class<IDDItemRefSet> {
public:
    explicit DDItemRefSet(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDItemRef** Ref) override;

    std::vector<com_ptr<DDItemRef>> entries;
};

// The generic view of an item (IDDItem). A new view is made for every Item call; it holds its
// item. QueryInterface for anything but IDDItem goes to the item, whose identity it shares.
//
// AsVariable, AsArray, AsCollection and AsMethod of another kind answer success with a null
// object, as a real host may: a caller has to check the object, not only the HRESULT.
class DDItem final : public host_class<IDDItem> {
public:
    explicit DDItem(item_object& target);
    ~DDItem() override;
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD(Ref)(IDDItemRef** result) override;
    STDMETHOD(AsVariable)(IDDVariable** result) override;
    STDMETHOD(AsArray)(IDDArray** result) override;
    STDMETHOD(AsCollection)(IDDItemCollection** result) override;
    STDMETHOD(AsMethod)(IDDMethod** result) override;

    std::string receiver() const override;
    item_object& target() const noexcept { return target_; }

private:
    template <class Interface>
    HRESULT as_kind(const char* op, host::item_kind kind, Interface** result);
    item_object& target_;
};

// The refhost object behind an interface pointer (also through an IDDItem view to its item), or
// null for a null pointer or an object of another class.
template <class T>
T* object_of(IUnknown* object) noexcept {
    if (!object) return nullptr;
    if (T* found = dynamic_cast<T*>(object)) return found;
    if (auto* view = dynamic_cast<DDItem*>(object)) return dynamic_cast<T*>(&view->target());
    return nullptr;
}

}  // namespace refhost
