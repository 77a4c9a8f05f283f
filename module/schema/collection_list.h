// The device's 3 collections in registration order.
#pragma once

#define QRV_COLLECTIONS(X) \
    X(DTMData) \
    X(pv) \
    X(sv)
