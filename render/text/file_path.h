// The text engine's path object: the host's file hooks receive it and read
// its text through FilePath::string.
#pragma once

#include <string>

namespace zvinternal {

class FilePath {
public:
    FilePath() = default;
    explicit FilePath(std::string path) : m_path(std::move(path)) {}
    static const std::string& string(const FilePath& path) { return path.m_path; }

private:
    std::string m_path;
};

} // namespace zvinternal
