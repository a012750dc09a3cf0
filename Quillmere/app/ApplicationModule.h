#pragma once

// The application module's one entry: "libquillmere-app.so" beside the
// executable exports it. Returns the exit status.
extern "C" {
using QuillmereRunApplication = int (*)(int argc, char** argv, int demo);
inline constexpr const char* kQuillmereApplicationModule = "libquillmere-app.so";
inline constexpr const char* kQuillmereRunApplication = "quillmere_run_application";
}
