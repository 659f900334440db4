#pragma once
// The coloured bar: fills and starts again exactly as loadingbar does; only its look differs.
#include "screens/loadingbar.h"

class loadingcolorful : public loadingbar {
 public:
  loadingcolorful() : loadingbar("loadingcolorful") {}
};
