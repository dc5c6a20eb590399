// The other readers of outside text: the barangay boundary GeoJSON (a file
// that may be replaced) and a further window's launch argument.
#include "core/services/barangay_geo_json_service.h"
#include "features/operations_center/models/operations_center_detached_window_geometry.h"
#include "features/operations_center/models/operations_center_window_launch_arguments.h"

#include <cstdint>

using namespace tovran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        for (const auto &barangay : BarangayGeoJsonService::parse(input)) {
            BarangayGeoJsonService::normalizeName(barangay.name);
            barangay.bounds();
            barangay.center();
        }
    } catch (const std::exception &) {
    }
    // A detached tile's window is placed from its launch argument's display.
    if (const auto arguments = OperationsCenterWindowLaunchArguments::tryDecode(QString::fromUtf8(input))) {
        if (arguments->payload()) OperationsCenterDetachedWindowGeometry::forRequest(*arguments->payload());
    }
    return 0;
}
