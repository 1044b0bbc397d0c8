// The birth-date file as it is read: a sequence of items, each ending at a comma or at the end
// of a line (LF, CR LF or a lone CR). Blanks and tabs around an item are dropped; an item in
// double quotes is taken as it stands between them, commas included. Empty items, empty lines
// among them, are skipped, so a stray line end never wipes out the stored date. Everything else
// passes byte for byte.
//
// Free of Qt, in a library of its own (bio_birth_date_items) that the main window and the
// fuzzer link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bio {

std::vector<std::string> BirthDateItems(std::string_view contents);

}  // namespace bio
