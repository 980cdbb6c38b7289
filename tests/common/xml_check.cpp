/*
 * Turns the checker's error text into a GoogleTest result: an empty text is success, any other
 * becomes the failure message.
 */
#include "common/xml_check.h"

#include <string>

namespace vorlan::testing {

::testing::AssertionResult isWellFormedXml(std::string_view document) {
    const std::string error = firstXmlError(document);
    if (error.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not well-formed XML: " << error;
}

} // namespace vorlan::testing
