// Filling arrays and collections: a new list installed first, then each entry built and added.
#include "module/presentation/arrays_and_collections.h"

#include "module/vocabulary/host_objects.h"
#include "module/vocabulary/references.h"

namespace qrv {

namespace {
using namespace text_literals;
// Given as both positions to every Add in fill_array, which copies it into two locals because Add
// takes their addresses.
constexpr LONG append = 0;
}  // namespace

// A disengaged optional skips its setter, while an engaged but empty text is still set. With no
// elements the array still receives its new list.
void fill_array(IDDArray* obj, std::optional<text> label, std::optional<text> help,
                std::initializer_list<array_element> elements) {
    if (help) check(obj->SetHelp(help->bstr()));
    if (label) check(obj->SetLabel(label->bstr()));
    check(obj->SetElements(new_host_object<IDDArrayElementList>().get()));
    for (const array_element& element : elements) {
        auto entry = new_host_object<IDDArrayElement>();
        check(entry->SetIndex(element.index));
        check(entry->SetItemRef(new_item_ref(element.item.name, element.item.kind).get()));
        check(entry->SetDescription(element.description.bstr()));
        check(entry->SetHelp(""_t.bstr()));
        // The list is asked of the array again for each element, so Add works on what the array
        // answers, not on a pointer kept from SetElements.
        auto list = get(obj, &IDDArray::Elements, "DDArray.Elements");
        IDDArrayElement* added = entry.get();
        LONG before = append, after = append;
        check(list->Add(&added, &before, &after));
    }
}

// Members are identified by name where array elements carry an index, and their Add takes no
// positions, so they are added in the order of the rows.
void fill_collection(IDDItemCollection* obj, std::optional<text> label, std::optional<text> help,
                     std::initializer_list<collection_member> members) {
    if (label) check(obj->SetLabel(label->bstr()));
    if (help) check(obj->SetHelp(help->bstr()));
    check(obj->SetMembers(new_host_object<IDDItemCollectionMemberList>().get()));
    for (const collection_member& member : members) {
        auto entry = new_host_object<IDDItemCollectionMember>();
        check(entry->SetName(member.name.bstr()));
        check(entry->SetItemRef(new_item_ref(member.item.name, member.item.kind).get()));
        check(entry->SetDescription(member.description.bstr()));
        check(entry->SetHelp(""_t.bstr()));
        auto list = get(obj, &IDDItemCollection::Members, "DDItemCollection.Members");
        // Add takes the address of an interface pointer, so it gets a raw copy and entry keeps its
        // own pointer.
        IDDItemCollectionMember* added = entry.get();
        check(list->Add(&added));
    }
}

}  // namespace qrv
