// The method services of the reference host: what a running method body reads, writes, saves and
// sends through (DDMethodServices and DDBuiltinCall on one object), over the working values of
// the method run.
//
// Working values. Each ExecuteMethodBody is one run. Puts and decoded replies go into the run's
// working values, on top of the data set: gets see them, and so does every item the host computes
// during the run (the command that SendCommand computes reads variable_array_index from them).
// SaveValues commits the working values to the data set. What a run put but did not commit is
// dropped when the run ends, also when it ends on the abort path or with a failure. Abort methods
// run inside the run of the method that took the abort path and share its working values.
//
// Sending. SendCommand computes the command through the module at send time (a nested
// computation: traced at depth 1, neither counted nor failed by fault injection), lays out the
// request from the working values (hart_layout), frames it (command 0 to the polling address,
// every other command to the long address that the working values hold, learnt by command 0 or
// from the data set) and hands the frame to the session's link, logging each exchange. A success or warning
// reply is decoded into the working values, response_code and device_status included; an error
// reply stores those two only. Busy (32) and a communication error (the device did not act on the
// request) are tried again, up to `hart::send_attempts` sends in all (hart/resend.h); so are no
// reply and a garbled frame for a read command, but never for a command that writes or acts:
// whether the device took it is unknown, and doing it twice may not be harmless; when a reply then
// still does not come or does not decode, nothing is stored and AbortRequested turns true for the
// rest of the run.
// SendCommand answers the response code, or -1 when no usable reply came. Without a link no
// device is connected: every SendCommand is "no reply".
#pragma once

#include <memory>
#include <string>

#include "host/host_model.h"
#include "platform/keyed_collection.h"
#include "platform/unknown_object.h"
#include "refhost/method_run.h"
#include "refhost/object_base.h"

namespace refhost {

class host_context;

class DDMethodServices final : public platform::unknown_object<IDDMethodServices, IDDBuiltinCall>, public host_object {
public:
    DDMethodServices(std::shared_ptr<host_context> context, std::shared_ptr<method_run> run, std::string method);
    IUnknown* unknown() noexcept override { return static_cast<IDDMethodServices*>(this); }
    std::string receiver() const override { return "DDMethodServices(" + method_ + ")"; }

    STDMETHOD(AbortRequested)(VARIANT_BOOL* result) override;
    STDMETHOD(AbortMethods)(IKeyedCollection** result) override;
    STDMETHOD(SetCommStatusReaction)(BYTE Mask, LONG Reaction) override;
    STDMETHOD(SetResponseCodeReaction)(LONG Reaction) override;
    STDMETHOD(SetDeviceStatusReaction)(BYTE Mask, LONG Reaction) override;
    STDMETHOD(PutFloatValue)(BSTR Name, FLOAT Value, VARIANT_BOOL* result) override;
    STDMETHOD(GetFloatValue)(BSTR Name, DOUBLE* result) override;
    STDMETHOD(PutIntegerValue)(BSTR Name, SHORT Value, VARIANT_BOOL* result) override;
    STDMETHOD(GetIntegerValue)(BSTR Name, SHORT* result) override;
    STDMETHOD(SaveValues)(LONG* result) override;
    STDMETHOD(SendCommand)(SHORT Number, LONG* result) override;
    // Code 3001: the ASCII variable Name takes Value, a text or a DDByteString (as its bytes,
    // ISO 8859-1). Any other code is E_NOTIMPL.
    STDMETHOD(CallBuiltin)(LONG* Code, VARIANT* Name, VARIANT* Value, VARIANT* result) override;

private:
    host_context& host_;  // the context behind host_object::context(): its method runs and device link
    std::shared_ptr<method_run> run_;
    std::string method_;
};

// The services that host_context::method_services hands out: a new DDMethodServices.
com_ptr<IDDMethodServices> make_method_services(std::shared_ptr<host_context> context, std::shared_ptr<method_run> run, std::string method);

}  // namespace refhost
