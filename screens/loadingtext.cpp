/*
 * Grows an image's fill by frame time and derives both labels from the fill just stored. Either
 * label may be missing: that is reported once at the start, and the bar runs without it.
 */
#include "screens/loadingtext.h"

#include <string>

#include "platform/ui/Widgets.h"
#include "screens/ScreenSupport.h"

void loadingtext::begin() {
  imageComp->set_fill_amount(0.0f);
  if (!text) screens::report("loadingtext", *this, "text is not set; the percentage is not shown");
  if (!textNormal) screens::report("loadingtext", *this, "textNormal is not set; the status words are not shown");
}

void loadingtext::update() {
  if (!ready()) return;
  if (imageComp->fill_amount() == 1.0f) {
    imageComp->set_fill_amount(0.0f);
    if (text) text->set_text("0%");
    return;
  }
  imageComp->set_fill_amount(imageComp->fill_amount() + speed * time().delta_time());
  // The cast truncates, so a fill of 0.339 gives 33 and still reads "Loading...". At 0 no range
  // matches and the words stay as they were.
  const int p = static_cast<int>(imageComp->fill_amount() * 100.0f);
  if (pb::Text* words = textNormal.get()) {
    if (p >= 1 && p <= 33) words->set_text("Loading...");
    else if (p >= 34 && p <= 67) words->set_text("Downloading...");
    else if (p >= 68 && p <= 100) words->set_text("Please wait...");
  }
  if (text) text->set_text(std::to_string(p) + "%");
}
