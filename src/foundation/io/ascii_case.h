// Case changes of the ASCII letters alone, the same under every locale.
// File endings, format names and keywords are compared through these: the
// C library's tolower follows the user's locale once the window program has
// set it, and under a Turkish one it leaves 'I' as it is (its lower case is
// the dotless i), so ".GIF" would not be ".gif"; under a one-byte locale it
// would also turn the UTF-8 bytes of a name into other bytes.
#pragma once

#include <string>

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

inline std::string AsciiLower(std::string text) {
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

inline std::string AsciiUpper(std::string text) {
    for (char& c : text)
        c = AsciiUpper(c);
    return text;
}
