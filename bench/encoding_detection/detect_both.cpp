// Prints, for each file named, the charset ICU and uchardet guess for it.
#include <unicode/ucsdet.h>
#include <uchardet.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <chrono>
int main(int argc, char** argv) {
  double ticu = 0, tuch = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    std::stringstream ss; ss << f.rdbuf(); std::string d = ss.str();
    // Each library's time covers opening, detecting and closing on the loaded bytes; reading the
    // file counts for neither.
    auto t0 = std::chrono::steady_clock::now();
    UErrorCode e = U_ZERO_ERROR;
    UCharsetDetector* det = ucsdet_open(&e);
    ucsdet_setText(det, d.data(), int32_t(d.size()), &e);
    const UCharsetMatch* m = ucsdet_detect(det, &e);
    // No match gives none and confidence 0.
    std::string icu = m ? ucsdet_getName(m, &e) : "none";
    int conf = m ? ucsdet_getConfidence(m, &e) : 0;
    ucsdet_close(det);
    auto t1 = std::chrono::steady_clock::now();
    uchardet_t u = uchardet_new();
    uchardet_handle_data(u, d.data(), d.size());
    // uchardet gets the whole file in one call, then data_end before its charset is read.
    uchardet_data_end(u);
    std::string uc = uchardet_get_charset(u);
    uchardet_delete(u);
    auto t2 = std::chrono::steady_clock::now();
    ticu += std::chrono::duration<double>(t1 - t0).count();
    tuch += std::chrono::duration<double>(t2 - t1).count();
    // One tab-separated row per file: path, ICU charset, ICU confidence, uchardet charset (none
    // when empty).
    std::printf("%s\t%s\t%d\t%s\n", argv[i], icu.c_str(), conf, uc.empty() ? "none" : uc.c_str());
  }
  // Totals go to stderr, so stdout stays the bare table.
  std::fprintf(stderr, "time icu %.3f s, uchardet %.3f s\n", ticu, tuch);
}
