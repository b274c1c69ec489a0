// png_write.h - writes 8-bit pictures as PNG files, for the stand-in hosts'
// programs and for tests that leave a picture behind for a person to look at.
//
// Pixels are given row by row from the top, without padding between rows:
// 3 bytes per pixel (red, green, blue) for pngWriteRgb, 4 (red, green, blue,
// alpha) for pngWriteRgba. Both return true only when the whole file was
// written and closed; on false a partly written file may be left behind.
// Width and height must be 1 or more; a null path or pixel pointer gives false.
#pragma once

#include <cstdint>
#include <cstdio>

// The largest side written: libpng's own default limit (PNG allows 2^31 - 1).
constexpr int32_t kPngMaxSide = 1000000;

bool pngWriteRgb(const char *path, int32_t width, int32_t height, const uint8_t *pixels);
bool pngWriteRgba(const char *path, int32_t width, int32_t height, const uint8_t *pixels);

// Told, after each row, how many rows are written so far.
using PngRowsWritten = void (*)(void *context, int32_t rows);

// pngWriteRgb, telling `rowsWritten` (with `context`) of each row written:
// for a progress bar over a large picture.
bool pngWriteRgbCounted(const char *path, int32_t width, int32_t height, const uint8_t *pixels,
                        PngRowsWritten rowsWritten, void *context);

// Writes the RGB picture to an open stream, which stays open (the caller
// closes it and checks that close). `stop`, when given, is asked before each
// row; true makes the write stop and return false. libpng's messages are not
// printed.
// `rowsWritten`, when given, is told of each row written, as by
// pngWriteRgbCounted.
bool pngWriteRgbStream(FILE *file, int32_t width, int32_t height, const uint8_t *pixels,
                       bool (*stop)() = nullptr, PngRowsWritten rowsWritten = nullptr,
                       void *context = nullptr);

// Fills `pixels` (width x 3 bytes) with row y of a picture; false when the
// row cannot be made, which stops the write.
using PngRowFunction = bool (*)(void *context, int32_t y, uint8_t *pixels);

// The same, with the rows made one at a time by `row`, in order from the
// top: a picture larger than memory can be written this way.
bool pngWriteRgbRows(FILE *file, int32_t width, int32_t height, PngRowFunction row, void *context,
                     bool (*stop)() = nullptr);
