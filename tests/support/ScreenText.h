#pragma once
// Text on a screenshot as Tesseract reads it, with where each line lies, so
// tests of the real program can find a control by its words rather than by
// places that move whenever the layout does.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vd::test {

// A reading that is blind to blanks, case and the letters Tesseract mixes up
// at small sizes (l, i, 1, |, !).
inline std::string ocrFold(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isspace(c)) continue;
    c = static_cast<unsigned char>(std::tolower(c));
    if (c == 'i' || c == '1' || c == '|' || c == '!') c = 'l';
    if (std::isalnum(c)) out += char(c);
  }
  return out;
}

// Whether a reading holds a text, in the folded sense above.
inline bool readHas(const std::string& read, const std::string& want) {
  return ocrFold(read).find(ocrFold(want)) != std::string::npos;
}

// The image as Tesseract reads small type best: grey, dark on light,
// stretched to the full range (faint secondary text stays text), enlarged.
inline QImage ocrReady(const QImage& image, int scale) {
  QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  qint64 sum = 0;
  int lo = 255, hi = 0;
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) {
      const int v = grey.constScanLine(y)[x];
      sum += v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  if (grey.width() * grey.height() > 0 && sum / (qint64(grey.width()) * grey.height()) < 128) {
    grey.invertPixels();
    std::swap(lo, hi);
    lo = 255 - lo;
    hi = 255 - hi;
  }
  if (hi > lo)
    for (int y = 0; y < grey.height(); ++y) {
      uchar* line = grey.scanLine(y);
      for (int x = 0; x < grey.width(); ++x) line[x] = uchar((line[x] - lo) * 255 / (hi - lo));
    }
  return grey.scaled(grey.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

struct ScreenWord {
  std::string text;
  QRect box;  // in the given image's pixels
  int line;   // words of one line share it
};

// Every word Tesseract finds on `grey`, an image made ready for it and
// enlarged `scale` times, in reading order and the unenlarged pixels.
inline std::vector<ScreenWord> readWords(const QImage& grey, int scale,
                                         tesseract::PageSegMode mode = tesseract::PSM_AUTO) {
  std::vector<ScreenWord> words;
  // Leptonica's notes on empty regions are no finding of ours.
  setMsgSeverity(L_SEVERITY_NONE);
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "eng", tesseract::OEM_DEFAULT) != 0) return words;
  api.SetVariable("debug_file", "/dev/null");
  api.SetPageSegMode(mode);
  api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
  api.SetSourceResolution(96 * scale);
  if (api.Recognize(nullptr) != 0) return words;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return words;
  int line = 0;
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) ++line;
    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    int l = 0, t = 0, r = 0, b = 0;
    if (!text || !text[0] || !it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) continue;
    words.push_back({text.get(), QRect(QPoint(l / scale, t / scale), QPoint(r / scale, b / scale)), line});
  } while (it->Next(tesseract::RIL_WORD));
  return words;
}

// Every word Tesseract finds, in reading order. Scattered words, such as a
// row of buttons, read better with PSM_SPARSE_TEXT.
inline std::vector<ScreenWord> screenWords(const QImage& image, int scale = 2, bool inverted = false,
                                           tesseract::PageSegMode mode = tesseract::PSM_AUTO) {
  QImage grey = ocrReady(image, scale);
  if (inverted) grey.invertPixels();
  return readWords(grey, scale, mode);
}

// Ink as black on white whichever way round it is drawn, enlarged: a pixel
// is ink when it lies more than `contrast` grey levels from the mean of its
// neighbourhood, so dark type on a light pane, faint type and white type on
// a coloured button read alike in one image. Type stands out from its
// ground by more than the soft edge of a pane or a button does.
inline QImage inkOnly(const QImage& image, int scale, int contrast) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8)
                          .scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const int w = grey.width(), h = grey.height(), r = 12 * scale;
  std::vector<qint64> sum(std::size_t(w + 1) * std::size_t(h + 1), 0);
  auto at = [&](int x, int y) -> qint64& { return sum[std::size_t(y) * std::size_t(w + 1) + std::size_t(x)]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) at(x + 1, y + 1) = grey.constScanLine(y)[x] + at(x, y + 1) + at(x + 1, y) - at(x, y);
  QImage out(w, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) {
    const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
      const qint64 mean = (at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0)) / (qint64(x1 - x0) * (y1 - y0));
      out.scanLine(y)[x] = std::abs(grey.constScanLine(y)[x] - mean) > contrast ? 0 : 255;
    }
  }
  return out;
}

// The boxes of the coloured controls (accent buttons and the like): runs of
// saturated pixels joined into regions, smallest control size upwards.
inline std::vector<QRect> colouredRegions(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const int w = rgb.width(), h = rgb.height();
  std::vector<char> seen(std::size_t(w) * std::size_t(h), 0);
  auto saturated = [&](int x, int y) {
    const QRgb p = reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x];
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return hi - lo > 80;
  };
  std::vector<QRect> regions;
  std::vector<QPoint> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[std::size_t(y) * w + x] || !saturated(x, y)) continue;
      QRect box(x, y, 1, 1);
      int count = 0;
      stack.assign(1, QPoint(x, y));
      seen[std::size_t(y) * w + x] = 1;
      while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        ++count;
        box = box.united(QRect(p, QSize(1, 1)));
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint q = p + d;
          if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h) continue;
          char& s = seen[std::size_t(q.y()) * w + q.x()];
          if (s || !saturated(q.x(), q.y())) continue;
          s = 1;
          stack.push_back(q);
        }
      }
      if (count >= 300 && box.height() >= 16 && box.width() >= 30) regions.push_back(box);
    }
  return regions;
}

// The box of the first run of words on one line that reads `want`, in the
// folded sense of readHas; none when no line holds it.
inline std::optional<QRect> findIn(const std::vector<ScreenWord>& words, const std::string& want) {
  const std::string target = ocrFold(want);
  if (target.empty()) return std::nullopt;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The text begins in the first word of the run, which may carry
    // something before it (a symbol read as letters); the last word may
    // carry something after it.
    const std::size_t first = ocrFold(words[i].text).size();
    if (first == 0) continue;
    std::string run;
    QRect box;
    for (std::size_t j = i; j < words.size() && words[j].line == words[i].line; ++j) {
      run += ocrFold(words[j].text);
      box = box.isNull() ? words[j].box : box.united(words[j].box);
      const std::size_t at = run.find(target);
      if (at != std::string::npos && at < first) return box;
      if (run.size() + 1 >= target.size() + first) break;
    }
  }
  return std::nullopt;
}

// The words as lines of text: for a reading across lines, and for a failure
// message.
inline std::string screenText(const std::vector<ScreenWord>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += words[i].line == words[i - 1].line ? " " : "\n";
    out += words[i].text;
  }
  return out;
}

// The box of the first run of words on one line that reads `want`, in the
// folded sense of readHas; none when no line holds it. Small type is read
// only enlarged more, light type on a coloured button only read alone and
// inverted, a sparse page only as ink: the readings are tried in turn.
inline std::optional<QRect> findText(const QImage& image, const std::string& want) {
  if (ocrFold(want).empty()) return std::nullopt;
  auto find = [&](const QImage& part, int scale, bool inverted) {
    return findIn(screenWords(part, scale, inverted), want);
  };
  for (int scale : {2, 3})
    if (auto box = find(image, scale, false)) return box;
  for (const QRect& region : colouredRegions(image)) {
    const QImage part = image.copy(region);
    for (bool inverted : {false, true})
      if (auto box = find(part, 3, inverted)) return box->translated(region.topLeft());
  }
  // A page of sparse controls, read as ink alone: faint type first, then
  // only strong type (the rings round buttons go).
  for (int contrast : {55, 80})
    if (auto box = findIn(readWords(inkOnly(image, 2, contrast), 2, tesseract::PSM_SPARSE_TEXT), want)) return box;
  return std::nullopt;
}

}  // namespace vd::test
