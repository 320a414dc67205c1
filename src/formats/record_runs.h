// What the record decoders share so that a reader can feed them a block at a time: the data pairs
// of a record taken in one loop, and a block fed up to the next event that matters.
#pragma once

#include <cstdint>

#include "formats/hex_pairs.h"
#include "io/compiler.h"

namespace talveros {

// Decodes the whole digit pairs at the start of [p, to) into data[index] .. data[due - 1], each
// added to sum and the last one left in last; stops before a pair that is no digits (the
// decoder's character path reports it) or a pair cut by the end of the run. Returns the position
// after the last pair taken.
TALVEROS_ALWAYS_INLINE const uint8_t* take_pair_run(const uint8_t* p, const uint8_t* to, uint8_t* data, int& index, int due,
                                    RecordSum& sum, uint8_t& last) {
  int i = index;  // kept in a register: the stores into data could alias anything else
  RecordSum s = sum;
  for (; i < due && to - p >= 2; p += 2) {
    int byte = hex_pair_value(p[0], p[1]);
    if (byte < 0) break;
    s.add(static_cast<uint8_t>(byte));
    data[i++] = static_cast<uint8_t>(byte);
  }
  if (i > index) last = data[i - 1];
  index = i;
  sum = s;
  return p;
}

// Feeds the characters [from, to) to decoder until one of them gives an event other than NONE or
// DATA (left in event; returns the position after that character), or all are fed (event NONE).
// The data pairs of a record are taken in runs on the way (the decoder's take_data_run), so no
// DATA event is seen: for a caller that need not look at each data byte as it comes.
template <class Decoder>
TALVEROS_ALWAYS_INLINE const uint8_t* feed_run(Decoder& decoder, const uint8_t* from, const uint8_t* to, typename Decoder::Event& event) {
  using Event = typename Decoder::Event;
  while (from != to) {
    from = decoder.take_data_run(from, to);
    if (from == to) break;
    event = decoder.feed(*from++);
    if (event != Event::NONE && event != Event::DATA) return from;
  }
  event = Event::NONE;
  return to;
}

}  // namespace talveros
