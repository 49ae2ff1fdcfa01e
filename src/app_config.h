#pragma once

// The project configuration embedded in the program; only "info" is read at run time.
inline constexpr const char* kAppConfigJson = R"({
  "info": {
    "companyName": "Norvane",
    "productVersion": "9.2.0",
    "copyright": "Copyright (c) Norvane",
    "comments": "Norvane Kelmiro 9: speech recording, editing and acoustic analysis"
  }
})";
