#pragma once
// libpng as the oracle of the PNG tests: its decode of bytes held in memory.

#include <QByteArray>
#include <cstdint>
#include <vector>

// libpng's decode as 8-bit RGBA (16-bit samples cut to their high byte, tRNS as alpha).
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool ok = false;
};
Decoded LibpngDecode(const QByteArray& file);
// libpng's raw rows without any transform (to see 16-bit samples as stored).
std::vector<std::vector<uint8_t>> LibpngRawRows(const QByteArray& file);
