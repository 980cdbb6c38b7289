/*
 * Turns the text of a markups file into one specimen's landmarks and curves. The text is parsed
 * whole, then the markups are walked in file order: point lists add to one common landmark list,
 * while a curve gets a list of its own. Both send their control points through the same position
 * check and axis conversion. Other kinds of markup, and those without a list of points, are passed
 * over.
 */
#include "data/mrk_json_reader.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/json_text.h"

#include <limits>

namespace vorlan {

namespace {

[[noreturn]] void refuse(const std::string& sourceName, const std::string& what) {
    throw RunError(formatText("\nError! %s: %s", sourceName.c_str(), what.c_str()));
}

// An absent member or a value of another kind reads as empty text, so callers can compare without
// a null check. The empty string is static because a reference to it is returned.
const std::string& textOf(const JsonValue* value) {
    static const std::string kNone;
    return value != nullptr && value->kind == JsonValue::Kind::Text ? value->text : kNone;
}

bool isCurve(const std::string& type) {
    return type == "Curve" || type == "OpenCurve" || type == "ClosedCurve";
}

Landmark positionOf(const JsonValue& point, bool ras, const std::string& sourceName, int markup, int index) {
    // Tested before the position is looked at, so a point marked missing may lack a position.
    if (textOf(point.member("positionStatus")) == "missing") {
        const double missing = std::numeric_limits<double>::quiet_NaN();
        return {missing, missing, missing};
    }
    const JsonValue* position = point.member("position");
    if (position == nullptr || position->kind != JsonValue::Kind::Array || position->items.size() != 3) {
        refuse(sourceName, formatText("control point %i of markup %i has no position of three numbers",
                                      index + 1, markup + 1));
    }
    double xyz[3] = {0.0, 0.0, 0.0};
    for (int axis = 0; axis < 3; ++axis) {
        const JsonValue& value = position->items[static_cast<std::size_t>(axis)];
        if (value.kind != JsonValue::Kind::Number) {
            refuse(sourceName, formatText("control point %i of markup %i has a position that is not three "
                                          "numbers",
                                          index + 1, markup + 1));
        }
        xyz[axis] = value.number;
    }
    // The point (10, -5, 3) in RAS becomes (-10, 5, 3). Any other coordinate system, or none
    // given, leaves the values as they are.
    const double sign = ras ? -1.0 : 1.0;
    return {sign * xyz[0], sign * xyz[1], xyz[2]};
}

} // namespace

SpecimenPoints readMrkJsonFile(std::string_view text, const std::string& sourceName) {
    const JsonValue document = parseJson(text, sourceName);
    const JsonValue* markups = document.member("markups");
    if (markups == nullptr || markups->kind != JsonValue::Kind::Array) {
        refuse(sourceName, "a markups file holds a list named \"markups\"");
    }
    SpecimenPoints points;
    for (std::size_t m = 0; m < markups->items.size(); ++m) {
        const JsonValue& markup = markups->items[m];
        const std::string& type = textOf(markup.member("type"));
        const bool curve = isCurve(type);
        if (!curve && type != "Fiducial") {
            continue; // lines, angles, planes, ROIs: nothing the landmarks use
        }
        const bool ras = textOf(markup.member("coordinateSystem")) == "RAS";
        const JsonValue* controlPoints = markup.member("controlPoints");
        if (controlPoints == nullptr || controlPoints->kind != JsonValue::Kind::Array) {
            continue; // a markup without points
        }
        // Added only once the list of points is known to exist, so a curve lacking it takes no
        // curve number, while one with an empty list does. The pointer stays valid because no
        // other curve is added while these points are read.
        DigitisedCurve* curvePoints = curve ? &points.curves.emplace_back() : nullptr;
        for (std::size_t i = 0; i < controlPoints->items.size(); ++i) {
            const Landmark point = positionOf(controlPoints->items[i], ras, sourceName, static_cast<int>(m),
                                              static_cast<int>(i));
            if (curvePoints != nullptr) {
                curvePoints->push_back(point);
            } else {
                points.landmarks.push_back(point);
                // One entry per landmark keeps the two lists in step.
                points.landmarkLines.push_back(0);
            }
        }
    }
    return points;
}

} // namespace vorlan
