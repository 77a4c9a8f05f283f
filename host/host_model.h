// The host's DD object model as the module sees it: one interface per host class, with every
// operation the module calls (and the few reads a host needs of its own objects), their
// argument kinds (by value or by reference; 16- or 32-bit integers; String; Variant; Boolean),
// and the interface and class identifiers. Pure declarations.
//
// Conventions: a String is a BSTR, a Boolean a VARIANT_BOOL (-1 true, 0 false), a 16-bit
// integer SHORT, a 32-bit integer LONG. A by-reference argument is a pointer to its value.
// Property gets and operations with a result return it through the last pointer argument.
// Lists that a host hands out for walking count positions from 1.
#pragma once

#include "platform/com.h"
#include "platform/keyed_collection.h"

// Declares the COM contract over which the module and the host exchange a device description: the
// host's objects, the services it offers and the two interfaces it calls. The Init calls of
// IDDDataModel come first and register items through the IComponentModel they receive; a Compute
// call then fills in one named object passed to it, and ExecuteMethodBody runs one method. Items
// point to each other by IDDItemRef, a name with a kind, and IKernel or the registry turns such a
// reference into an object. Both sides bind to the order of the methods and to the identifiers, so
// neither can change on one side alone.
struct IDDItem;
struct IDDItemRef;
// These declarations come first because the interfaces refer to each other in circles: IDDItem
// hands out an IDDVariable, and IDDVariable.Item hands back an IDDItem.
struct IDDVariable;
struct IDDVariableClassFlags;
struct IDDTypeSpec;
struct IDDArray;
struct IDDArrayElement;
struct IDDItemCollection;
struct IDDItemCollectionMember;
struct IDDMethod;
struct IDDMethodServices;
struct IDDHartCommand;
struct IDDMenu;
struct IDDUnitRelation;
struct IDDRefreshRelation;
struct IDDStatusClass;
struct IDDOutputClassList;
struct IDDDiagnostics;
struct IDDItemRegistry;

// ---- References, registry, kernel (item kinds: 0 variable, 1 command, 2 menu, 4 method,
// 5 refresh relation, 6 unit relation, 8 array, 9 collection)

struct IDDItemRef : IUnknown {
    // COM creation by class identifier passes no constructor arguments, so a new reference gets
    // its identity in this second step. Kind is a plain LONG; a caller with an enum value converts
    // it with host::code_of, for example item_kind::array to 8.
    STDMETHOD(Init)(BSTR Name, LONG Kind) PURE;
    // By COM rules a BSTR returned through a result pointer belongs to the caller, who releases it
    // with SysFreeString. The same holds for the other BSTR results below.
    STDMETHOD(Name)(BSTR* result) PURE;
    STDMETHOD(Kind)(LONG* result) PURE;
};
// The identifier stands for this exact list of methods in this order. Inserting, removing or
// reordering a method shifts the slots behind it, and a caller built against the old layout would
// then call the wrong function without any error from QueryInterface.
PLATFORM_INTERFACE_ID(IDDItemRef, 0xF082555C, 0x6AD0, 0x52EE, 0xA3, 0x6B, 0x26, 0x8D, 0xF4, 0x4A, 0xA2, 0x37);

// The generic view of any item object.
struct IDDItem : IUnknown {
    STDMETHOD(Ref)(IDDItemRef** result) PURE;
    // Four of the eight item kinds have a typed view here: variable, array, collection and method.
    // Commands, menus and relations have none. The way back is the Item operation, which the
    // interfaces of all eight kinds declare.
    STDMETHOD(AsVariable)(IDDVariable** result) PURE;
    STDMETHOD(AsArray)(IDDArray** result) PURE;
    STDMETHOD(AsCollection)(IDDItemCollection** result) PURE;
    STDMETHOD(AsMethod)(IDDMethod** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDItem, 0x3D70B589, 0xC1A5, 0x5CF1, 0x80, 0x1D, 0x7A, 0xCF, 0x29, 0xB2, 0xCB, 0xC6);

struct IDDItemRefList : IUnknown {
    // Before/After: 1-based position before or after which the reference goes; 0 and 0 append.
    STDMETHOD(Add)(IDDItemRef* Ref, LONG Before, LONG After) PURE;
    STDMETHOD(Count)(LONG* result) PURE;
    // With three references in the list the valid positions are 1, 2 and 3, so a loop runs from 1
    // up to and including Count. Since 0 is never a position, Add can use it to mean that no place
    // is given.
    STDMETHOD(Item)(LONG Position, IDDItemRef** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDItemRefList, 0xACAB9765, 0x9F62, 0x5F76, 0x8C, 0x09, 0x66, 0xF7, 0x64, 0x30, 0x4A, 0x51);

struct IDDItemRegistry : IUnknown {
    // Takes the generic view, so a variable or a menu is passed by way of its own Item operation.
    // Neither name nor kind is an argument; what IDDItem offers for finding them is Ref.
    STDMETHOD(Add)(IDDItem* Item) PURE;
    // The registered item that the reference names (null result when there is none).
    STDMETHOD(Item)(IDDItemRef* Ref, IDDItem** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDItemRegistry, 0xCFBABADE, 0x072F, 0x5915, 0xA1, 0x9C, 0x5B, 0x4B, 0x8C, 0x48, 0xE0, 0x43);

struct IDDDiagnostics : IUnknown {
    STDMETHOD(AddMessage)(BSTR Message) PURE;
};
PLATFORM_INTERFACE_ID(IDDDiagnostics, 0x5E7DD183, 0xF7DD, 0x50C2, 0xB0, 0xFA, 0x4E, 0x89, 0x22, 0x3F, 0xCD, 0xE6);

struct IComponentModel : IUnknown {
    // The registry is reached from here and not from IKernel, which is why the Init calls, whose
    // work is registering items, receive a component model but no kernel.
    STDMETHOD(Registry)(IDDItemRegistry** result) PURE;
    STDMETHOD(Diagnostics)(IDDDiagnostics** result) PURE;
    // The services of the running method whose object and name are given.
    STDMETHOD(MethodServices)(IUnknown* Obj, BSTR Name, IDDMethodServices** result) PURE;
};
PLATFORM_INTERFACE_ID(IComponentModel, 0xD32A54B6, 0x511B, 0x5746, 0x97, 0x0F, 0x31, 0x79, 0xD8, 0x4F, 0xEA, 0x3E);

struct IKernel : IUnknown {
    // The four Resolve operations that take a reference return an interface already typed, so the
    // caller needs no As step. The two lookups by index or name return the generic IDDItem
    // instead, because an element or member can refer to items of different kinds; there the
    // caller picks the view.
    STDMETHOD(ResolveVariable)(IDDItemRef* Ref, IDDVariable** result) PURE;
    STDMETHOD(ResolveArray)(IDDItemRef* Ref, IDDArray** result) PURE;
    STDMETHOD(ResolveCollection)(IDDItemRef* Ref, IDDItemCollection** result) PURE;
    STDMETHOD(ResolveMethod)(IDDItemRef* Ref, IDDMethod** result) PURE;
    // Null result when the array has no element of that index.
    STDMETHOD(ResolveArrayElement)(IDDArray* Array, VARIANT Index, IDDItem** result) PURE;
    // Null result when the collection has no member of that name.
    STDMETHOD(ResolveCollectionMember)(IDDItemCollection* Collection, VARIANT MemberName, IDDItem** result) PURE;
};
PLATFORM_INTERFACE_ID(IKernel, 0xEB09AEC1, 0x9C7B, 0x5FB9, 0x95, 0x61, 0x48, 0xAA, 0x75, 0x60, 0xFB, 0x10);

// ---- Variables

struct IDDVariableClassFlags : IUnknown {
    // Index is a variable_class code from 0 to 12, and each call changes one flag, so a variable
    // in two classes takes two calls. To mark a dynamic variable, call Set with 9 and
    // VARIANT_TRUE. VARIANT_TRUE is -1, whereas a C++ true converts to 1, which fails a comparison
    // with it.
    STDMETHOD(Set)(LONG Index, VARIANT_BOOL Value) PURE;
};
PLATFORM_INTERFACE_ID(IDDVariableClassFlags, 0x6EA12240, 0x5001, 0x55D0, 0x96, 0x74, 0xBB, 0xAC, 0x65, 0x32, 0xF1, 0x21);

struct IDDEnumValue : IUnknown {
    STDMETHOD(SetValue)(LONG Value) PURE;
    STDMETHOD(SetDescription)(BSTR Text) PURE;
    STDMETHOD(SetHelp)(BSTR Text) PURE;
    // The description is the one property that can be read back; together with
    // IDDTypeSpec.EnumValue it leads from a numeric value to its text.
    STDMETHOD(Description)(BSTR* result) PURE;
};
PLATFORM_INTERFACE_ID(IDDEnumValue, 0xCAE31D9E, 0x298F, 0x507E, 0x81, 0x69, 0xF6, 0xE3, 0x82, 0xD3, 0x3B, 0xB0);

struct IDDOutputClass : IUnknown {
    // The kind says which output is concerned and the flags say what is the matter with it. For
    // analog output 1 in fixed mode the kind is 2 (analog_output) and flag 0 (fixed) is set.
    STDMETHOD(SetKind)(LONG Kind) PURE;
    STDMETHOD(Set)(LONG Index, VARIANT_BOOL Value) PURE;
};
PLATFORM_INTERFACE_ID(IDDOutputClass, 0x3CA9F369, 0x17F5, 0x5E44, 0xBD, 0x06, 0x1A, 0x78, 0x44, 0x70, 0xEA, 0x6C);

struct IDDOutputClassList : IUnknown {
    STDMETHOD(Add)(IDDOutputClass* OutputClass) PURE;
};
PLATFORM_INTERFACE_ID(IDDOutputClassList, 0x2E9E7671, 0x4055, 0x5510, 0x9B, 0x44, 0xFF, 0xC9, 0x18, 0xF7, 0x39, 0x78);

struct IDDStatusClass : IUnknown {
    STDMETHOD(SetOutputClasses)(IDDOutputClassList* List) PURE;
    STDMETHOD(OutputClasses)(IDDOutputClassList** result) PURE;
    // The flags are independent of each other, not alternatives: device_status bit 64 carries both
    // 5 and 15 and so needs two calls. These indices are status_class codes, a different numbering
    // from that of the variable class flags.
    STDMETHOD(Set)(LONG Index, VARIANT_BOOL Value) PURE;
};
PLATFORM_INTERFACE_ID(IDDStatusClass, 0xE533D3DA, 0xF0CE, 0x51AD, 0x97, 0x37, 0xFC, 0x02, 0x72, 0xCF, 0x02, 0x9F);

struct IDDBitEnumValue : IUnknown {
    // Takes the mask and not the position of the bit: the seventh bit is passed as 64, not as 6 or
    // 7.
    STDMETHOD(SetValue)(LONG Mask) PURE;
    STDMETHOD(SetDescription)(BSTR Text) PURE;
    STDMETHOD(SetHelp)(BSTR Text) PURE;
    STDMETHOD(SetActionMethod)(IDDItemRef* Method) PURE;
    // Reuses the flags interface of variables, so the same index codes apply. No class identifier
    // for such a flags object is declared below; IDDVariable.ClassFlags is the operation here that
    // hands one out.
    STDMETHOD(SetFunctionalClass)(IDDVariableClassFlags* Flags) PURE;
    STDMETHOD(SetStatusClass)(IDDStatusClass* StatusClass) PURE;
    STDMETHOD(StatusClass)(IDDStatusClass** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDBitEnumValue, 0xA2C9F66B, 0xAC73, 0x5149, 0xB9, 0xD6, 0x58, 0x0F, 0x4A, 0xD8, 0xEC, 0x13);

struct IDDIndexValueList : IUnknown {
    STDMETHOD(Add)(VARIANT Value) PURE;
};
PLATFORM_INTERFACE_ID(IDDIndexValueList, 0x8AC5BECA, 0x1C2E, 0x5C72, 0xBF, 0x29, 0x3B, 0x73, 0xDA, 0xD6, 0x57, 0x73);

struct IDDTypeSpec : IUnknown {
    // Takes a type_code value, which tells which of the other settings matter: enumerated (4) goes
    // with the enum entries, bit_enumerated (5) with the bit entries, and index (6) with the
    // indexed array and index values. The codes have gaps, so 1, 9 and 10 have no name in the
    // enum.
    STDMETHOD(SetTypeCode)(LONG Code) PURE;
    STDMETHOD(SetSize)(SHORT Size) PURE;
    STDMETHOD(SetScalingFactor)(VARIANT Factor) PURE;
    STDMETHOD(SetDisplayFormat)(BSTR Format) PURE;
    STDMETHOD(SetEditFormat)(BSTR Format) PURE;
    STDMETHOD(SetNumericFlags)(SHORT Flags) PURE;
    // RangeIndex ties a minimum to the maximum set under the same index, which lets one variable
    // have several separate ranges. The limit is a VARIANT so that one signature serves both
    // floating-point and integer types.
    STDMETHOD(SetMinValue)(LONG RangeIndex, VARIANT Value) PURE;
    STDMETHOD(SetMaxValue)(LONG RangeIndex, VARIANT Value) PURE;
    STDMETHOD(SetMaxEnumValue)(LONG Value) PURE;
    STDMETHOD(SetMaxBitEnumValue)(LONG Mask) PURE;
    // The value is given here as well as through SetValue on the entry. Keep the two equal, so
    // that the entry found under a value also describes that value.
    STDMETHOD(AddEnumValue)(LONG Value, IDDEnumValue* Entry) PURE;
    // As with the enum entries, the mask is passed both here and in the entry's SetValue, and the
    // two must agree.
    STDMETHOD(AddBitEnumValue)(LONG Mask, IDDBitEnumValue* Entry) PURE;
    // The entry of that value (not position); fails when there is none.
    STDMETHOD(EnumValue)(LONG Value, IDDEnumValue** result) PURE;
    STDMETHOD(SetIndexedArray)(IDDArray* Array) PURE;
    STDMETHOD(IndexedArray)(IDDArray** result) PURE;
    STDMETHOD(SetIndexValues)(IDDIndexValueList* List) PURE;
    STDMETHOD(IndexValues)(IDDIndexValueList** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDTypeSpec, 0x812EA2FB, 0xD606, 0x5199, 0x83, 0x03, 0x4A, 0xB3, 0x4D, 0x59, 0x44, 0x0E);

struct IDDVariable : IUnknown {
    STDMETHOD(SetLabel)(BSTR Text) PURE;
    STDMETHOD(SetHelp)(BSTR Text) PURE;
    STDMETHOD(SetConstantUnit)(BSTR Text) PURE;
    STDMETHOD(ClassFlags)(IDDVariableClassFlags** result) PURE;
    // Index 0 write, 1 read.
    STDMETHOD(SetHandling)(LONG Index, VARIANT_BOOL Value) PURE;
    // The setter stores validity on the object, while IDDDataModel.ComputeVarValidity reports it
    // as its own result. A caller of the latter has to read that result.
    STDMETHOD(SetValidity)(VARIANT_BOOL Value) PURE;
    STDMETHOD(Validity)(VARIANT_BOOL* result) PURE;
    STDMETHOD(TypeSpec)(IDDTypeSpec** result) PURE;
    STDMETHOD(SetTypeSpec)(IDDTypeSpec* TypeSpec) PURE;
    // The actions are references to items, not objects, so a list can name a method without that
    // method's object being at hand.
    STDMETHOD(SetPostEditActions)(IDDItemRefList* List) PURE;
    STDMETHOD(SetPostReadActions)(IDDItemRefList* List) PURE;
    // The reference is passed by address, so the caller needs a variable that holds the pointer; a
    // temporary will not do. The other SetRef operations below have the same form.
    STDMETHOD(SetRef)(IDDItemRef** Ref) PURE;
    STDMETHOD(Item)(IDDItem** result) PURE;
    // Initialise the VARIANT before the call and clear it afterwards, as it may hold a string or
    // an object that has to be released.
    STDMETHOD(Value)(VARIANT* result) PURE;
};
PLATFORM_INTERFACE_ID(IDDVariable, 0x4D8643A0, 0x3933, 0x54A7, 0xB3, 0x0B, 0xB9, 0x3A, 0xCC, 0x0F, 0xEC, 0xAE);

// ---- Commands

struct IDDDataItem : IUnknown {
    // Kind 0 constant, 1 reference.
    STDMETHOD(SetKind)(LONG* Kind) PURE;
    // Belongs to kind 0, as SetReference belongs to kind 1. The kind is set by its own call, so
    // choosing one of these two setters must go together with the matching SetKind.
    STDMETHOD(SetConstant)(VARIANT Value) PURE;
    // Null after a reference error.
    STDMETHOD(SetReference)(IDDItemRef* Ref) PURE;
    STDMETHOD(SetMask)(LONG Mask) PURE;
    STDMETHOD(SetInfoFlag)(VARIANT_BOOL Value) PURE;
    STDMETHOD(SetIndexFlag)(VARIANT_BOOL Value) PURE;
};
PLATFORM_INTERFACE_ID(IDDDataItem, 0x42049213, 0x6E25, 0x57A9, 0xA4, 0xCB, 0x1E, 0xD4, 0xDA, 0x20, 0x43, 0x07);

struct IDDDataItemList : IUnknown {
    // Uses the same pair of positions as IDDItemRefList.Add, but by address. A caller therefore
    // needs LONG variables for them and cannot write literal zeros in the call.
    STDMETHOD(Add)(IDDDataItem** Item, LONG* Before, LONG* After) PURE;
};
PLATFORM_INTERFACE_ID(IDDDataItemList, 0x20BCD52F, 0xFCC0, 0x58DD, 0xA3, 0x1E, 0xAE, 0x72, 0xE1, 0x50, 0x7B, 0x6A);

struct IDDTransaction : IUnknown {
    STDMETHOD(SetNumber)(SHORT Number) PURE;
    // Request and reply are separate lists of the same type. Their items have an order, and a data
    // item carries no offset of its own, so the place in the list is what tells where its bytes
    // go.
    STDMETHOD(SetRequest)(IDDDataItemList* List) PURE;
    STDMETHOD(SetReply)(IDDDataItemList* List) PURE;
    STDMETHOD(Request)(IDDDataItemList** result) PURE;
    STDMETHOD(Reply)(IDDDataItemList** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDTransaction, 0x79EE00B2, 0x2E78, 0x5774, 0xB0, 0x3D, 0x9D, 0xFA, 0xDB, 0x5C, 0xA1, 0x78);

struct IDDTransactionList : IUnknown {
    STDMETHOD(Add)(IDDTransaction* Transaction) PURE;
};
PLATFORM_INTERFACE_ID(IDDTransactionList, 0x8ABF05F7, 0x5489, 0x5D13, 0xAE, 0x1D, 0xB6, 0xF5, 0x43, 0x72, 0xCC, 0x3A);

struct IDDResponseCode : IUnknown {
    STDMETHOD(SetCode)(SHORT Code) PURE;
    // 0 success, 1 misc. warning, 2 data-entry warning, 3 data-entry error, 4 mode error, 6 misc. error
    STDMETHOD(SetType)(LONG Type) PURE;
    STDMETHOD(SetDescription)(BSTR Text) PURE;
    STDMETHOD(SetHelp)(BSTR Text) PURE;
};
PLATFORM_INTERFACE_ID(IDDResponseCode, 0xD7ABEE7C, 0xAA53, 0x5697, 0x95, 0x8D, 0xCB, 0xC9, 0x86, 0x68, 0xCF, 0x2E);

struct IDDResponseCodeList : IUnknown {
    STDMETHOD(Add)(IDDResponseCode* Code) PURE;
};
PLATFORM_INTERFACE_ID(IDDResponseCodeList, 0xDD4DA9F9, 0x8193, 0x59FD, 0xB9, 0x33, 0x07, 0x11, 0x6E, 0x08, 0xA8, 0xCD);

struct IDDHartCommand : IUnknown {
    STDMETHOD(SetNumber)(SHORT Number) PURE;
    // 0 read, 1 write, 2 command
    STDMETHOD(SetOperation)(LONG Operation) PURE;
    // There is a getter but no setter, and no class identifier for a transaction list is declared
    // below. Transactions are therefore added to the list that the command itself hands out,
    // unlike response codes, whose list is created separately and then assigned.
    STDMETHOD(Transactions)(IDDTransactionList** result) PURE;
    STDMETHOD(SetResponseCodes)(IDDResponseCodeList* List) PURE;
    STDMETHOD(ResponseCodes)(IDDResponseCodeList** result) PURE;
    STDMETHOD(SetRef)(IDDItemRef** Ref) PURE;
    STDMETHOD(Item)(IDDItem** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDHartCommand, 0xD228CD0E, 0x7036, 0x5B74, 0xB2, 0x81, 0x3D, 0x44, 0x98, 0x88, 0x25, 0xEE);

// ---- Menus

struct IDDMenuItem : IUnknown {
    STDMETHOD(SetItemRef)(IDDItemRef* Ref) PURE;
    // The index goes by address, unlike the index of a variable's class flags, so the qualifier
    // code must first be stored in a LONG.
    STDMETHOD(SetQualifier)(LONG* Index, VARIANT_BOOL Value) PURE;
};
PLATFORM_INTERFACE_ID(IDDMenuItem, 0x7A4D7320, 0x8F8F, 0x5C03, 0xB4, 0x44, 0x6A, 0xAC, 0x8B, 0xDC, 0x18, 0xB8);

struct IDDMenuItemList : IUnknown {
    STDMETHOD(Add)(IDDMenuItem** Item, LONG* Before, LONG* After) PURE;
};
PLATFORM_INTERFACE_ID(IDDMenuItemList, 0xA8EC3D64, 0xC66D, 0x52C2, 0xAD, 0xB9, 0x83, 0x20, 0xC8, 0xA1, 0x5C, 0x81);

struct IDDMenu : IUnknown {
    STDMETHOD(Items)(IDDMenuItemList** result) PURE;
    // Replaces the list as a whole, while Items gives access to the current one. A newly created
    // list has no effect on the menu until it is passed here.
    STDMETHOD(SetItems)(IDDMenuItemList* List) PURE;
    STDMETHOD(SetLabel)(BSTR Text) PURE;
    STDMETHOD(SetRef)(IDDItemRef** Ref) PURE;
    STDMETHOD(Item)(IDDItem** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDMenu, 0xB0788644, 0x66C0, 0x5388, 0x9F, 0xDE, 0xB9, 0xD2, 0xAE, 0x07, 0xAC, 0xAD);

// ---- Arrays and collections

struct IDDArrayElement : IUnknown {
    STDMETHOD(Index)(LONG* result) PURE;
    // The index is the number by which the element is looked up, not its place in the list. If an
    // array has elements with indices 0, 1 and 4, the third position yields the element with index
    // 4, and IKernel.ResolveArrayElement finds it under 4, not 3.
    STDMETHOD(SetIndex)(LONG Index) PURE;
    STDMETHOD(SetDescription)(BSTR Text) PURE;
    STDMETHOD(SetHelp)(BSTR Text) PURE;
    STDMETHOD(SetItemRef)(IDDItemRef* Ref) PURE;
};
PLATFORM_INTERFACE_ID(IDDArrayElement, 0x448678A1, 0x49F3, 0x50FB, 0xB5, 0xF7, 0xE0, 0x64, 0x87, 0x58, 0x8D, 0x34);

struct IDDArrayElementList : IUnknown {
    STDMETHOD(Add)(IDDArrayElement** Element, LONG* Before, LONG* After) PURE;
    STDMETHOD(Count)(LONG* result) PURE;
    // Position counts from 1, as in IDDItemRefList; read Index on the returned element to learn
    // its number.
    STDMETHOD(Item)(LONG Position, IDDArrayElement** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDArrayElementList, 0xCA4A4567, 0xEE0F, 0x56CD, 0x8B, 0xD2, 0xF0, 0xD1, 0xF5, 0x5F, 0x27, 0x12);

struct IDDArray : IUnknown {
    STDMETHOD(SetLabel)(BSTR Text) PURE;
    STDMETHOD(SetHelp)(BSTR Text) PURE;
    STDMETHOD(Elements)(IDDArrayElementList** result) PURE;
    STDMETHOD(SetElements)(IDDArrayElementList* List) PURE;
    STDMETHOD(SetRef)(IDDItemRef** Ref) PURE;
    STDMETHOD(Item)(IDDItem** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDArray, 0x23F299B8, 0xBE68, 0x54F7, 0xA2, 0x90, 0x02, 0xA5, 0x85, 0xF8, 0xD2, 0x21);

struct IDDItemCollectionMember : IUnknown {
    // The name is the key that IKernel.ResolveCollectionMember searches by, so it has to be unique
    // within one collection. It belongs to the member and may differ from the name of the item
    // referred to.
    STDMETHOD(SetName)(BSTR Name) PURE;
    STDMETHOD(SetDescription)(BSTR Text) PURE;
    STDMETHOD(SetHelp)(BSTR Text) PURE;
    STDMETHOD(SetItemRef)(IDDItemRef* Ref) PURE;
};
PLATFORM_INTERFACE_ID(IDDItemCollectionMember, 0x146595A5, 0xD8E8, 0x529F, 0x8A, 0xC8, 0x22, 0x90, 0x4F, 0x53, 0x91, 0x96);

struct IDDItemCollectionMemberList : IUnknown {
    // Has no position arguments, unlike the array element list: members are found by name, so
    // their order carries no meaning here.
    STDMETHOD(Add)(IDDItemCollectionMember** Member) PURE;
};
PLATFORM_INTERFACE_ID(IDDItemCollectionMemberList, 0x5649A905, 0x0E3D, 0x5B2C, 0xB4, 0xD2, 0xA8, 0xBA, 0xBE, 0x51, 0x70, 0xEF);

struct IDDItemCollection : IUnknown {
    STDMETHOD(Members)(IDDItemCollectionMemberList** result) PURE;
    STDMETHOD(SetMembers)(IDDItemCollectionMemberList* List) PURE;
    STDMETHOD(SetLabel)(BSTR Text) PURE;
    STDMETHOD(SetHelp)(BSTR Text) PURE;
    STDMETHOD(SetRef)(IDDItemRef** Ref) PURE;
    STDMETHOD(Item)(IDDItem** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDItemCollection, 0x7D22DD82, 0xEDC9, 0x55B8, 0x85, 0xDA, 0x9B, 0x67, 0x44, 0x08, 0xCA, 0x6F);

// ---- Relations

struct IDDItemRefSet : IUnknown {
    STDMETHOD(Add)(IDDItemRef** Ref) PURE;
};
PLATFORM_INTERFACE_ID(IDDItemRefSet, 0x5FE7F358, 0xE8F2, 0x5513, 0xB2, 0xE9, 0xFB, 0x42, 0xC6, 0xB4, 0x23, 0x32);

struct IDDUnitRelation : IUnknown {
    STDMETHOD(Dependents)(IDDItemRefSet** result) PURE;
    STDMETHOD(SetDependents)(IDDItemRefSet* Set) PURE;
    // The unit variable is a single reference, whereas the variables shown in that unit form the
    // Dependents set. Swapping the two reverses the relation.
    STDMETHOD(SetUnitVariable)(IDDItemRef** Ref) PURE;
    STDMETHOD(SetRef)(IDDItemRef** Ref) PURE;
    STDMETHOD(Item)(IDDItem** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDUnitRelation, 0x573FE9C6, 0x5C33, 0x5180, 0x92, 0x74, 0xB7, 0x17, 0x34, 0x47, 0x76, 0xFA);

struct IDDRefreshRelation : IUnknown {
    STDMETHOD(Refreshed)(IDDItemRefSet** result) PURE;
    STDMETHOD(SetRefreshed)(IDDItemRefSet* Set) PURE;
    STDMETHOD(Triggers)(IDDItemRefSet** result) PURE;
    // Triggers and Refreshed have the same type, so the compiler does not notice when they are
    // exchanged; the relation would then run in the wrong direction.
    STDMETHOD(SetTriggers)(IDDItemRefSet* Set) PURE;
    STDMETHOD(SetRef)(IDDItemRef** Ref) PURE;
    STDMETHOD(Item)(IDDItem** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDRefreshRelation, 0x5C791434, 0x16D6, 0x5C19, 0x8C, 0x59, 0x31, 0x5F, 0x85, 0x67, 0xE2, 0xA4);

// ---- Methods

struct IDDMethodClassFlags : IUnknown {
    // Takes the index by address, and the range is 0 to 10 instead of the 0 to 12 of a variable.
    // Code shared between the two flag interfaces has to allow for both differences.
    STDMETHOD(Set)(LONG* Index, VARIANT_BOOL Value) PURE;
};
PLATFORM_INTERFACE_ID(IDDMethodClassFlags, 0x09B8CA0F, 0x3EE2, 0x5181, 0x8D, 0x22, 0x9C, 0x3D, 0x4C, 0x71, 0x5A, 0xCC);

struct IDDMethod : IUnknown {
    STDMETHOD(ClassFlags)(IDDMethodClassFlags** result) PURE;
    STDMETHOD(SetLabel)(BSTR Text) PURE;
    // A method has no validity setter, unlike a variable; the module's answer travels only as the
    // result of IDDDataModel.ComputeMethodValidity.
    STDMETHOD(Validity)(VARIANT_BOOL* result) PURE;
    STDMETHOD(SetRef)(IDDItemRef** Ref) PURE;
    STDMETHOD(Item)(IDDItem** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDMethod, 0x36B4C122, 0x7BC7, 0x565E, 0x8C, 0x88, 0x55, 0x18, 0x7A, 0x5C, 0x85, 0x73);

// A byte string that the module builds and hands to a builtin.
struct IDDByteString : IUnknown {
    STDMETHOD(SetLength)(LONG Count) PURE;
    // Writes one byte at an index and does not append, which is why the length is given separately
    // through SetLength.
    STDMETHOD(SetByte)(LONG Index, BYTE Value) PURE;
    STDMETHOD(Length)(LONG* result) PURE;
    STDMETHOD(Byte)(LONG Index, BYTE* result) PURE;
};
PLATFORM_INTERFACE_ID(IDDByteString, 0xB168984F, 0x8E76, 0x531A, 0x97, 0x4E, 0x01, 0xCD, 0x05, 0x39, 0xB2, 0xBA);

// Services of one running method: working values, HART commands, abort handling.
struct IDDMethodServices : IUnknown {
    STDMETHOD(AbortRequested)(VARIANT_BOOL* result) PURE;
    // A keyed collection of IDDItemRef objects (as VT_UNKNOWN items).
    STDMETHOD(AbortMethods)(IKeyedCollection** result) PURE;
    // The mask is one byte wide and selects bits of the status byte, so one call can give several
    // bits the same reaction: 0x30 covers 0x10 and 0x20.
    STDMETHOD(SetCommStatusReaction)(BYTE Mask, LONG Reaction) PURE;
    STDMETHOD(SetResponseCodeReaction)(LONG Reaction) PURE;
    STDMETHOD(SetDeviceStatusReaction)(BYTE Mask, LONG Reaction) PURE;
    // Success is reported twice: the HRESULT tells whether the call worked and the Boolean result
    // is the operation's own answer, so both need checking.
    STDMETHOD(PutFloatValue)(BSTR Name, FLOAT Value, VARIANT_BOOL* result) PURE;
    // Returns a DOUBLE although the value is put as a FLOAT. A value of 0.1 stored in single
    // precision reads back as about 0.1000000015, so comparing it with the double literal 0.1
    // fails; narrow it to FLOAT first.
    STDMETHOD(GetFloatValue)(BSTR Name, DOUBLE* result) PURE;
    // A SHORT holds -32768 to 32767. A larger integer is narrowed before the call and changes
    // silently: 40000 arrives as -25536.
    STDMETHOD(PutIntegerValue)(BSTR Name, SHORT Value, VARIANT_BOOL* result) PURE;
    STDMETHOD(GetIntegerValue)(BSTR Name, SHORT* result) PURE;
    STDMETHOD(SaveValues)(LONG* result) PURE;
    // The LONG result is separate from the HRESULT, so a successful call does not by itself mean
    // that the device accepted the command.
    STDMETHOD(SendCommand)(SHORT Number, LONG* result) PURE;
};
PLATFORM_INTERFACE_ID(IDDMethodServices, 0x6F302A5A, 0xAA51, 0x52E0, 0x9C, 0xE3, 0xF5, 0x83, 0xD2, 0xDC, 0xF5, 0x09);

// The builtin-call interface of the same services object. Code 3001: assign Value (a String or
// a DDByteString object) to the ASCII variable Name.
struct IDDBuiltinCall : IUnknown {
    // Obtained with QueryInterface on the services object. Everything goes by address, including
    // the code, so the caller keeps variables for the code and the arguments alive during the
    // call.
    STDMETHOD(CallBuiltin)(LONG* Code, VARIANT* Name, VARIANT* Value, VARIANT* result) PURE;
};
PLATFORM_INTERFACE_ID(IDDBuiltinCall, 0x3CB52725, 0x5171, 0x58A9, 0xB8, 0x80, 0x3B, 0xDA, 0xED, 0x65, 0x72, 0xBC);

// ---- The two interfaces the module implements

// Dual: script clients reach it by name through the host's type library.
struct IKernelInformation : IDispatch {
    // As the interface derives from IDispatch, this method is the eighth slot, after three of
    // IUnknown and four of IDispatch. Callers that bind through the type library rely on that
    // position, so the library has to list the methods in the same order.
    STDMETHOD(ServerName)(BSTR* result) PURE;
    STDMETHOD(ServerPath)(BSTR* result) PURE;
    STDMETHOD(GetLocalVersion)(BSTR* result) PURE;
    STDMETHOD(DeviceName)(BSTR* result) PURE;
    STDMETHOD(DeviceDescription)(BSTR* result) PURE;
    STDMETHOD(ManufacturerName)(BSTR* result) PURE;
    STDMETHOD(ManufacturerIcon)(IPicture** result) PURE;
    STDMETHOD(DeviceIcon)(IPicture** result) PURE;
    STDMETHOD(ExternalHelpFile)(BSTR* result) PURE;
    STDMETHOD(StdMenuEntry)(LONG MenuId, BSTR* result) PURE;
    STDMETHOD(ExtMenuEntry)(LONG Index, BSTR* result) PURE;
    // Returns three values for one index. Name and Description are strings that the caller has to
    // free.
    STDMETHOD(GetExtMenuDescription)(LONG Index, LONG* ApplicationID, BSTR* Name, BSTR* Description) PURE;
};
PLATFORM_INTERFACE_ID(IKernelInformation, 0x268286FC, 0x8F23, 0x572E, 0xA5, 0x7E, 0x4F, 0x4B, 0xDE, 0x46, 0x35, 0xDD);

// Dual, as IKernelInformation.
struct IDDDataModel : IDispatch {
    // The eight Init operations share one signature, so a host can call them in the same way with
    // the same two lists. An item of any kind can thus add command or relation references while it
    // is being registered.
    STDMETHOD(InitVariables)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) PURE;
    STDMETHOD(InitCommands)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) PURE;
    STDMETHOD(InitMenus)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) PURE;
    STDMETHOD(InitEditDisplays)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) PURE;
    STDMETHOD(InitMethods)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) PURE;
    STDMETHOD(InitRelations)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) PURE;
    STDMETHOD(InitArrays)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) PURE;
    STDMETHOD(InitCollections)(IComponentModel* ComponentModel, IDDItemRefList* CommandList, IDDItemRefList* RelationList) PURE;

    // Name selects the item and Obj holds the object to fill in. Both go by address, and the
    // object is also returned through result, so a caller must release the two pointers
    // separately.
    STDMETHOD(ComputeVarAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj, IDDVariable** result) PURE;
    STDMETHOD(ComputeVarType)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj, IDDVariable** result) PURE;
    // Returns a Boolean instead of the object. The tool's fuzz target asks for validity on a
    // second, fresh object, which keeps this computation apart from the one that holds the
    // attributes.
    STDMETHOD(ComputeVarValidity)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj, VARIANT_BOOL* result) PURE;
    STDMETHOD(ComputeCmdAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDHartCommand** Obj, IDDHartCommand** result) PURE;
    STDMETHOD(ComputeMenuAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDMenu** Obj, IDDMenu** result) PURE;
    // Uses IUnknown for the object because no interface for edit displays is declared here;
    // ComputeWriteAsOneSpecifier does so for the same reason.
    STDMETHOD(ComputeEditDisplayAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IUnknown** Obj, IUnknown** result) PURE;
    STDMETHOD(ComputeMethodAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj, IDDMethod** result) PURE;
    STDMETHOD(ComputeMethodValidity)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj, VARIANT_BOOL* result) PURE;
    STDMETHOD(ComputeRefreshSpecifier)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDRefreshRelation** Obj, IDDRefreshRelation** result) PURE;
    STDMETHOD(ComputeUnitSpecifier)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDUnitRelation** Obj, IDDUnitRelation** result) PURE;
    STDMETHOD(ComputeWriteAsOneSpecifier)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IUnknown** Obj, IUnknown** result) PURE;
    STDMETHOD(ComputeArrayAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDArray** Obj, IDDArray** result) PURE;
    STDMETHOD(ComputeCollectionAttrs)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IDDItemCollection** Obj, IDDItemCollection** result) PURE;
    // Has no result argument, so a body's effects show through the services. Obj is an IUnknown,
    // the type that IComponentModel.MethodServices takes together with the name to find the
    // services of this run.
    STDMETHOD(ExecuteMethodBody)(IKernel* Kernel, IComponentModel* ComponentModel, BSTR* Name, IUnknown** Obj, VARIANT_BOOL* InAbort) PURE;
    STDMETHOD(GetCompilerAttrs)(IKeyedCollection** result) PURE;
};
PLATFORM_INTERFACE_ID(IDDDataModel, 0x5132C129, 0xC93F, 0x5D13, 0x98, 0x7F, 0xE9, 0x5C, 0x43, 0xAB, 0xC0, 0x7F);

// ---- The host's type library XDLHartTypes, which describes the interfaces above (generated
// from these declarations: host/idl/generate_idl.py)

inline constexpr GUID LIBID_XDLHartTypes{0x9B3E61C4, 0x27D5, 0x5A80, {0x8E, 0x4F, 0x63, 0x1A, 0xD2, 0x90, 0x7C, 0x15}};
// Type library lookup uses the identifier together with major and minor version, so these numbers
// have to match the library that is registered.
inline constexpr unsigned short XDLHartTypes_version_major = 0;
inline constexpr unsigned short XDLHartTypes_version_minor = 24;

// ---- Class identifiers of the host classes that the module creates by class identifier

inline constexpr CLSID CLSID_DDItemRef{0xA7DBF788, 0x3849, 0x525E, {0x99, 0x31, 0x71, 0xDA, 0x52, 0xB2, 0x61, 0x6C}};
inline constexpr CLSID CLSID_DDItemRefList{0x63F4F2DE, 0x357A, 0x500E, {0x9F, 0xA6, 0x6D, 0xE9, 0x6E, 0x39, 0x4D, 0xC1}};
inline constexpr CLSID CLSID_DDVariable{0xC94908F7, 0xB379, 0x5477, {0xA7, 0x61, 0xFB, 0x2C, 0x11, 0x20, 0xB5, 0x43}};
inline constexpr CLSID CLSID_DDTypeSpec{0xB7BDC09D, 0x0D73, 0x57B8, {0x9E, 0x17, 0x4B, 0x34, 0x22, 0x4A, 0xDC, 0x8A}};
inline constexpr CLSID CLSID_DDEnumValue{0xF7305E08, 0xEF8C, 0x5E8A, {0x9B, 0x09, 0x4F, 0x3E, 0x63, 0xF6, 0xD3, 0xA4}};
inline constexpr CLSID CLSID_DDBitEnumValue{0xF49F306C, 0x99CC, 0x571A, {0xA6, 0x95, 0xE9, 0x8F, 0x64, 0xCA, 0x2C, 0x56}};
inline constexpr CLSID CLSID_DDStatusClass{0x000D8D4C, 0xCCEF, 0x59DF, {0x93, 0xB2, 0x70, 0xB0, 0x2F, 0x4A, 0x98, 0x02}};
inline constexpr CLSID CLSID_DDOutputClassList{0xF2A6E8A1, 0x570B, 0x5D7E, {0xA1, 0xEA, 0x5B, 0x5B, 0x2A, 0x9B, 0xFB, 0xCC}};
inline constexpr CLSID CLSID_DDOutputClass{0x1B127BCD, 0xDC0A, 0x5F8C, {0x82, 0xBB, 0x25, 0x3C, 0x72, 0x1A, 0x04, 0x14}};
inline constexpr CLSID CLSID_DDIndexValueList{0x70B418B7, 0x4967, 0x5B82, {0xA3, 0xD2, 0x36, 0xE7, 0x3E, 0xDF, 0x48, 0x97}};
inline constexpr CLSID CLSID_DDHartCommand{0x121481AA, 0x50BE, 0x5B0C, {0xAF, 0xA5, 0x95, 0xB3, 0xAD, 0xB3, 0x7C, 0x7A}};
inline constexpr CLSID CLSID_DDTransaction{0x765C5A29, 0x52A9, 0x5503, {0xA3, 0xDB, 0xB2, 0x4D, 0xA6, 0x77, 0x46, 0x7F}};
inline constexpr CLSID CLSID_DDDataItemList{0xAABB8BE6, 0xB837, 0x53F5, {0xA2, 0x4A, 0x64, 0xCF, 0xC3, 0xF7, 0xF7, 0x46}};
inline constexpr CLSID CLSID_DDDataItem{0xD99DA86D, 0x9A13, 0x550C, {0x8A, 0x3E, 0x4F, 0xF9, 0xC9, 0xD7, 0x31, 0x23}};
inline constexpr CLSID CLSID_DDResponseCodeList{0x56EA39E6, 0x5B71, 0x5A30, {0x9F, 0xC5, 0xDF, 0x62, 0xF0, 0x7F, 0xF5, 0x62}};
inline constexpr CLSID CLSID_DDResponseCode{0xC1B0CD91, 0xEAC5, 0x5F45, {0xA6, 0x86, 0xCB, 0xF7, 0x14, 0xBC, 0xCA, 0x0B}};
inline constexpr CLSID CLSID_DDMenu{0xF7084140, 0x32C6, 0x55C1, {0x92, 0xA3, 0xFA, 0xA4, 0xC8, 0x88, 0x5C, 0xF9}};
inline constexpr CLSID CLSID_DDMenuItemList{0x9456AB84, 0xB35C, 0x5266, {0x93, 0xFC, 0xB5, 0xA8, 0x4E, 0xA3, 0x95, 0x53}};
inline constexpr CLSID CLSID_DDMenuItem{0xCF872004, 0xB4B4, 0x5959, {0x9E, 0xEF, 0xB5, 0xA0, 0x0C, 0xA0, 0x72, 0x8B}};
inline constexpr CLSID CLSID_DDArray{0xE6FBD37C, 0x1419, 0x5A9C, {0xB0, 0x2F, 0x41, 0xA5, 0x3D, 0xA6, 0xAD, 0xC8}};
inline constexpr CLSID CLSID_DDArrayElementList{0x90680473, 0xBEEA, 0x5177, {0xB0, 0x87, 0x87, 0x9A, 0xF8, 0xD3, 0x65, 0x4A}};
inline constexpr CLSID CLSID_DDArrayElement{0x7D1542A0, 0x87E7, 0x5A46, {0xB2, 0xE1, 0xC5, 0xCC, 0xFA, 0x49, 0x0B, 0x59}};
inline constexpr CLSID CLSID_DDItemCollection{0x82220EFC, 0x4E01, 0x5A4B, {0xA8, 0x6C, 0xE1, 0x3F, 0x33, 0xEF, 0xCA, 0x71}};
inline constexpr CLSID CLSID_DDItemCollectionMemberList{0xA8BE6AAF, 0x8D3A, 0x5806, {0x91, 0x5E, 0x81, 0xA3, 0x8D, 0x11, 0x7E, 0xBB}};
inline constexpr CLSID CLSID_DDItemCollectionMember{0x6BBE9620, 0xD658, 0x5CB0, {0x97, 0x2A, 0x10, 0x90, 0xE0, 0x30, 0xCC, 0xF9}};
inline constexpr CLSID CLSID_DDUnitRelation{0xDAD67175, 0x85CB, 0x53B3, {0xA2, 0x6F, 0xB6, 0x6B, 0x1A, 0x15, 0x00, 0xF2}};
inline constexpr CLSID CLSID_DDRefreshRelation{0x566E4DAB, 0x21EF, 0x59BD, {0xBB, 0xE6, 0xCA, 0x28, 0x9E, 0x44, 0x51, 0xFB}};
// One class serves the dependents of a unit relation and both sets of a refresh relation.
inline constexpr CLSID CLSID_DDItemRefSet{0x3177EE26, 0x36F6, 0x5CBA, {0xB4, 0x33, 0x31, 0x04, 0xC9, 0xFD, 0x60, 0x92}};
inline constexpr CLSID CLSID_DDMethod{0x59D1F7F0, 0xDBED, 0x5E45, {0x96, 0xBD, 0xB6, 0xC4, 0x7A, 0x22, 0x68, 0xB8}};
inline constexpr CLSID CLSID_DDByteString{0xFF525EF0, 0xC9BE, 0x581E, {0xA1, 0x19, 0x64, 0x69, 0x53, 0x24, 0xAC, 0x5D}};

// ---- The module's own identifiers (its type library, classes and their default interfaces)

inline constexpr GUID LIBID_XDLKVS_H9ed40201 {0x17D60895, 0x1921, 0x5189, {0xA0, 0x80, 0x1E, 0xC1, 0x72, 0x7E, 0x0C, 0x74}};
inline constexpr CLSID CLSID_KernelInformation{0xE06077D7, 0xEFC5, 0x5439, {0xAF, 0x97, 0x12, 0x4A, 0xE2, 0x6D, 0x00, 0x6B}};
inline constexpr CLSID CLSID_DDDataModel{0x5923FAA9, 0x86AD, 0x5D92, {0xA8, 0x73, 0x0A, 0xCD, 0x97, 0xAA, 0x1D, 0xFC}};
// Adds nothing to IUnknown and is not related by inheritance to IKernelInformation. It gives the
// class's default interface an identity, and a caller still has to query for IKernelInformation to
// reach the operations.
struct _KernelInformation : IUnknown {};
PLATFORM_INTERFACE_ID(_KernelInformation, 0x2DA556AB, 0x9F7C, 0x5887, 0x9F, 0x55, 0x1D, 0xC1, 0x73, 0x79, 0x53, 0x5B);
// Likewise only an identity; the Init and Compute operations are reached by querying for
// IDDDataModel.
struct _DDDataModel : IUnknown {};
PLATFORM_INTERFACE_ID(_DDDataModel, 0x860D2E9E, 0xEF6F, 0x540E, 0x8D, 0x0A, 0x7D, 0x87, 0xF8, 0xF4, 0x53, 0x31);
