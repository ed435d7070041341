// SPDX-License-Identifier: GPL-3.0-or-later
#include "tivwaylandprotocol.h"

#include "ext-data-control-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

namespace {

template <typename T> wl_proxy *proxy(T *object) {
    return reinterpret_cast<wl_proxy *>(object);
}

// Fills the table for the protocol whose generated names start with `prefix`; the listeners hand
// each event to the object given as their data.
#define TIV_DATA_CONTROL(prefix, managerVersion)                                                   \
    TivDataControlProtocol {                                                                       \
#prefix "_manager_v1", &prefix##_manager_v1_interface, managerVersion,                     \
            [](wl_proxy *m, wl_seat *seat) {                                                       \
                return proxy(prefix##_manager_v1_get_data_device(                                  \
                    reinterpret_cast<prefix##_manager_v1 *>(m), seat));                            \
            },                                                                                     \
            [](wl_proxy *m) {                                                                      \
                return proxy(prefix##_manager_v1_create_data_source(                               \
                    reinterpret_cast<prefix##_manager_v1 *>(m)));                                  \
            },                                                                                     \
            [](wl_proxy *m) {                                                                      \
                prefix##_manager_v1_destroy(reinterpret_cast<prefix##_manager_v1 *>(m));           \
            },                                                                                     \
            [](wl_proxy *device, wl_proxy *source) {                                               \
                prefix##_device_v1_set_selection(reinterpret_cast<prefix##_device_v1 *>(device),   \
                                                 reinterpret_cast<prefix##_source_v1 *>(source));  \
            },                                                                                     \
            [](wl_proxy *device) {                                                                 \
                prefix##_device_v1_destroy(reinterpret_cast<prefix##_device_v1 *>(device));        \
            },                                                                                     \
            [](wl_proxy *source, const char *mimeType) {                                           \
                prefix##_source_v1_offer(reinterpret_cast<prefix##_source_v1 *>(source),           \
                                         mimeType);                                                \
            },                                                                                     \
            [](wl_proxy *source) {                                                                 \
                prefix##_source_v1_destroy(reinterpret_cast<prefix##_source_v1 *>(source));        \
            },                                                                                     \
            [](wl_proxy *offer, const char *mimeType, int fd) {                                    \
                prefix##_offer_v1_receive(reinterpret_cast<prefix##_offer_v1 *>(offer), mimeType,  \
                                          fd);                                                     \
            },                                                                                     \
            [](wl_proxy *offer) {                                                                  \
                prefix##_offer_v1_destroy(reinterpret_cast<prefix##_offer_v1 *>(offer));           \
            },                                                                                     \
            [](wl_proxy *device, TivDataControlDeviceEvents *data) {                                                     \
                static const prefix##_device_v1_listener listener = {                              \
                    [](void *d, prefix##_device_v1 *, prefix##_offer_v1 *offer) {                  \
                        static_cast<TivDataControlDeviceEvents *>(d)->dataOffer(proxy(offer));                                        \
                    },                                                                             \
                    [](void *d, prefix##_device_v1 *, prefix##_offer_v1 *offer) {                  \
                        static_cast<TivDataControlDeviceEvents *>(d)->selection(proxy(offer));                                        \
                    },                                                                             \
                    [](void *d, prefix##_device_v1 *) { static_cast<TivDataControlDeviceEvents *>(d)->finished(); },                    \
                    [](void *d, prefix##_device_v1 *, prefix##_offer_v1 *offer) {                  \
                        static_cast<TivDataControlDeviceEvents *>(d)->primarySelection(proxy(offer));                                 \
                    },                                                                             \
                };                                                                                 \
                prefix##_device_v1_add_listener(reinterpret_cast<prefix##_device_v1 *>(device),    \
                                                &listener, data);                                  \
            },                                                                                     \
            [](wl_proxy *source, TivDataControlSourceEvents *data) {                                                     \
                static const prefix##_source_v1_listener listener = {                              \
                    [](void *d, prefix##_source_v1 *, const char *mimeType, int32_t fd) {          \
                        static_cast<TivDataControlSourceEvents *>(d)->send(mimeType, fd);                                             \
                    },                                                                             \
                    [](void *d, prefix##_source_v1 *) { static_cast<TivDataControlSourceEvents *>(d)->cancelled(); },                   \
                };                                                                                 \
                prefix##_source_v1_add_listener(reinterpret_cast<prefix##_source_v1 *>(source),    \
                                                &listener, data);                                  \
            },                                                                                     \
            [](wl_proxy *offer, TivDataControlOfferEvents *data) {                                                      \
                static const prefix##_offer_v1_listener listener = {                               \
                    [](void *d, prefix##_offer_v1 *, const char *mimeType) {                       \
                        static_cast<TivDataControlOfferEvents *>(d)->offerType(mimeType);                                            \
                    },                                                                             \
                };                                                                                 \
                prefix##_offer_v1_add_listener(reinterpret_cast<prefix##_offer_v1 *>(offer),       \
                                               &listener, data);                                   \
            },       \
    }

} // namespace

const TivDataControlProtocol TivDataControlProtocol::ext = TIV_DATA_CONTROL(ext_data_control, 1);
const TivDataControlProtocol TivDataControlProtocol::wlr = TIV_DATA_CONTROL(zwlr_data_control, 1);
