#pragma once
// A picture decoded row by row: the platform's decoders give rows, the views take them, so that
// no whole copy of a large picture need exist and the work can be spread over idle steps.
#include <cstdint>

namespace base {

// Takes a decoded picture row by row, top to bottom.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The picture's size, before any row; false refuses the picture and ends the decoding.
  virtual bool start(uint32_t w, uint32_t h) = 0;
  // One row of w pixels A << 24 | R << 16 | G << 8 | B with straight (not premultiplied) alpha;
  // the row may be changed in place.
  virtual void row(uint32_t* px) = 0;
};

// Decodes a picture a number of rows at a time.
class RowReader {
 public:
  virtual ~RowReader() = default;
  // Gives the sink the picture's size on the first call, then up to `rows` more rows; false on
  // any error (also after some rows were given), when the sink refuses the size, and for a picture
  // of more pixels than allowed. Once it answered false it gives nothing more.
  virtual bool read(uint32_t rows, RowSink& sink) = 0;
  // Every row has been given.
  virtual bool finished() const = 0;
};

}  // namespace base
