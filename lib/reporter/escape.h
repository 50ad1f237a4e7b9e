// Text escaping for the report formats.
#pragma once

#include <string>
#include <string_view>

namespace vrn {

// XML text and attribute escaping: the five markup characters become
// entities; control characters below 32 other than tab, line feed and
// carriage return are dropped; everything else is copied.
std::string escape_xml(std::string_view text);

// Appends one CSV field, enclosed in double quotes (inner quotes doubled)
// only when it holds a comma, a double quote, a carriage return or a line
// feed.
void append_csv_field(std::string* out, std::string_view field);

}  // namespace vrn
