#pragma once

#include "platform/Recognizer.h"

namespace vd {

// Text recognition with Tesseract (English) and QR codes with ZBar. Each
// call has its own engine, so calls from several threads do not meet.
class TesseractRecognizer final : public Recognizer {
 public:
  Recognition recognise(const Bytes& image) override;
};

}  // namespace vd
