// Texts taken from an image made fit for the place the page puts them.
//
// Every text read from an image is hostile: it may hold markup, control bytes or bytes
// that are not UTF-8. `legible` first turns it into valid UTF-8 a person can read; then
// `html` escapes it for HTML text or an attribute value, and `json` for a JSON string
// inside a <script> element.
#pragma once

#include <string>
#include <string_view>

namespace tovarn::mapa {

// The bytes as a person reads them: valid UTF-8 stays as it is, except that each control
// byte (below 0x20, 0x7f, and the C1 controls U+0080..U+009F) and each byte that is not
// part of a valid UTF-8 sequence becomes "\xNN" (two lower-case hex digits), and a
// backslash becomes "\\", so that two different texts never read the same.
std::string legible(std::string_view bytes);

// The text for HTML text or a quoted attribute value: & < > " ' as character references.
std::string html(std::string_view texto);

// The text as a JSON string, quotes included, safe inside a <script> element: the quote
// and the backslash escaped, every byte below 0x20 as \u00NN, and < > & as \u003c \u003e \u0026, so
// that neither "</script>" nor "<!--" can appear in it.
std::string json(std::string_view texto);

}  // namespace tovarn::mapa
