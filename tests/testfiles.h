// Reading what a test's program left in files and folders.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The whole of a file as bytes in a string; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same as numbers.
inline std::vector<uint8_t> fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The sorted names in a folder, but `except`.
inline std::vector<std::string> namesIn(const std::filesystem::path& dir, const std::string& except = "") {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (except.empty() || e.path().filename() != except) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}
