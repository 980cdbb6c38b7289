#include "data/tps_writer.h"

#include "core/text_format.h"

namespace vorlan {

void writeTpsLandmarks(std::ostream& out, ConstConfiguration configuration, int dimensionCount) {
    printText(out, dimensionCount == 3 ? "LM3=%i\n" : "LM=%i\n", static_cast<int>(configuration.size()));
    for (const Landmark& landmark : configuration) {
        if (dimensionCount == 3) {
            printText(out, "%f %f %f\n", landmark.x, landmark.y, landmark.z);
        } else {
            printText(out, "%f %f\n", landmark.x, landmark.y);
        }
    }
}

} // namespace vorlan
