// libpng, for PNG snapshots and the terminal's PNG pictures, loaded at the first PNG written.
#pragma once

#include <png.h>

#include <csetjmp>

inline constexpr const char* kPngSoname = "libpng16.so.16";

// The functions used, called as libpng.write_row(...).
struct PngLibrary {
  decltype(&png_create_info_struct) create_info_struct;
  decltype(&png_create_write_struct) create_write_struct;
  decltype(&png_destroy_write_struct) destroy_write_struct;
  decltype(&png_get_error_ptr) get_error_ptr;
  decltype(&png_get_io_ptr) get_io_ptr;
  decltype(&png_init_io) init_io;
  decltype(&png_longjmp) longjmp;
  decltype(&png_set_IHDR) set_IHDR;
  decltype(&png_set_PLTE) set_PLTE;
  decltype(&png_set_compression_level) set_compression_level;
  decltype(&png_set_filter) set_filter;
  decltype(&png_set_longjmp_fn) set_longjmp_fn;
  decltype(&png_set_pHYs) set_pHYs;
  decltype(&png_set_write_fn) set_write_fn;
  decltype(&png_write_end) write_end;
  decltype(&png_write_info) write_info;
  decltype(&png_write_row) write_row;
};
// Filled by load_png_library, all of it or nothing.
extern PngLibrary libpng;

// What png_jmpbuf gives, through the loaded library: where the encoder's errors jump to.
inline std::jmp_buf& png_jump_buffer(png_structp png) {
  return *libpng.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf));
}

// Loads the library at the first call; later calls give the same answer. False when it
// is missing or lacks a function, which is then reported as a problem of the viewing.
bool load_png_library();
void reset_png_library();
