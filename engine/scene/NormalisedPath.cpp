/*
 * Gives a path one canonical spelling through the non-throwing weakly_canonical, so a failed
 * lookup yields the input rather than an exception.
 */
#include "engine/scene/NormalisedPath.h"

#include <filesystem>
#include <system_error>

namespace zeph {

std::string normalisedPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.lexically_normal().string();
}

} // namespace zeph
