#include "engine/scene/JsonFiles.h"

#include "engine/scene/Diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <json/reader.h>
#include <memory>
#include <sys/stat.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void reportOpenFailure(const std::string& path, int error) {
    diagnostics() << "Could not open config file '" << path << "': " << std::strerror(error)
              << std::endl;
}

// Reads the whole file as text. Returns false with an errno value in `error` when the file
// cannot be opened or read, or is not a plain file (EISDIR for a directory, EINVAL otherwise).
bool readWholeFile(const std::string& path, std::string& text, int& error) {
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file) {
        error = errno;
        return false;
    }
    // Devices and pipes could block or never end; only plain files hold scenes.
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, count);
    }
    if (std::ferror(file.get())) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

} // namespace

bool loadJsonFile(const std::string& path, Json::Value& out) {
    std::string text;
    int error = 0;
    if (!readWholeFile(path, text, error)) {
        reportOpenFailure(path, error);
        return false;
    }
    Json::Reader reader;
    bool parsed = false;
    std::string messages;
    try {
        parsed = reader.parse(text, out, true);
        if (!parsed) {
            messages = reader.getFormattedErrorMessages();
        }
    } catch (const Json::Exception& exception) {
        // The reader gives up on absurdly deep nesting by throwing.
        parsed = false;
        messages = exception.what();
        messages += '\n';
    }
    if (parsed) {
        return true;
    }
    out = Json::Value();
    diagnostics() << "Couldn't parse config" << std::endl << messages << std::endl << text << std::endl;
    return false;
}

void mergeJson(Json::Value& target, const Json::Value& source) {
    if (!source.isObject()) {
        return;
    }
    if (!target.isObject()) {
        target = Json::Value(Json::objectValue);
    }
    for (const std::string& name : source.getMemberNames()) {
        const Json::Value* incoming = source.find(name.data(), name.data() + name.size());
        if (incoming == nullptr) {
            continue;
        }
        Json::Value& slot = target[name];
        if (slot.isObject()) {
            mergeJson(slot, *incoming);
        } else {
            slot = *incoming;
        }
    }
}
