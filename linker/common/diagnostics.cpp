// Diagnostics and file services shared by every phase of the link run.
// Run-ending paths throw LinkExit so that one place flushes streams and removes temporaries.
#include "linker/common/diagnostics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

Diagnostics diag;

void reportError(const char* format, ...) {
    if (diag.has_context)
        std::fprintf(stderr, "!E %s(%d): ", diag.context.c_str(), diag.line_count);
    else
        std::fputs("!ERROR ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    ++diag.error_count;
}

void setMessageContext(const char* context) {
    diag.has_context = context != nullptr;
    diag.context = context ? context : "";
}

void internalCheck(const char* condition, const char* file, int line) {
    // The build directory is no business of the report's reader.
    if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
    std::fprintf(stderr,
                 "!X The compiler has failed an internal consistency check. This may be due\n"
                 "  to incorrect input or an internal error. Please report the information\n"
                 "  %s at %s(%d) to %s\n",
                 condition, file, line, diag.support_contact.c_str());
    exitLink(1);
}

void reportOutOfMemory() { std::fprintf(stderr, "%s: out of memory\n", diag.program_name.c_str()); }

void outOfMemory() {
    reportOutOfMemory();
    exitLink(1);
}

void* xalloc(size_t size) {
    void* block = std::calloc(1, size ? size : 1);
    if (!block) outOfMemory();
    return block;
}

// An output file is made anew, as GNU ld makes its outputs: whatever has the name is
// removed first and a new regular file is created with O_EXCL, which never follows a
// symbolic link. So a symbolic link at the output path is replaced by the file (the file it
// pointed to stays as it was), and a hard link's name gets a file of its own (the other
// names keep the old contents); the bytes go only where the user named. Rewriting an
// existing file instead costs 0.3 to 1 ms per file on some file systems. When the
// directory does not allow the removal, a regular file with no other name is rewritten in
// place as before; a link there, or a directory at the name, cannot be created.
FILE* createOutputFile(const char* name, const char* mode) {
    int fd = -1;
    if (unlink(name) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        fd = open(name, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
            close(fd);
            return nullptr;
        }
    }
    if (fd < 0) fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, mode);
    if (!stream) close(fd);
    return stream;
}

FILE* openOutput(const std::string& base, const char* extension, const char* mode) {
    std::string name = base;
    if (extension) {
        name += '.';
        name += extension;
    }
    FILE* stream = mode[0] == 'w' ? createOutputFile(name.c_str(), mode) : std::fopen(name.c_str(), mode);
    if (!stream) {
        reportError("cannot %s '%s'", mode[0] == 'w' ? "create" : "open", name.c_str());
        exitLink(1);
    }
    return stream;
}

FILE* openImageOutput(const std::string& base, const char* extension, const char* mode) {
    FILE* stream = openOutput(base, extension, mode);
    diag.image_outputs.push_back(extension ? base + "." + extension : base);
    return stream;
}

bool closeOutput(FileHandle& stream, const std::string& name) {
    if (!stream) return true;
    bool failed = std::ferror(stream.get()) != 0;
    failed |= std::fclose(stream.release()) != 0;
    if (failed) {
        setMessageContext(nullptr);  // about an output, not the input last read
        reportError("cannot write '%s'", name.c_str());
    }
    return !failed;
}

std::string stripExtension(const std::string& path, bool first_dot) {
    const size_t slash = path.rfind('/');
    const size_t from = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = first_dot ? path.find('.', from) : path.rfind('.');
    return dot == std::string::npos || dot < from ? path : path.substr(0, dot);
}

const char* changeExtension(const std::string& name, const char* extension) {
    static std::string buffer;
    buffer = stripExtension(name, false);
    buffer += extension;
    return buffer.c_str();
}

std::string foldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return folded;
}

std::string makeTemporaryName() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/bkwlinkXXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());  // creates the file, so no other process can take the name
    if (fd < 0) {
        reportError("can't open temporary file '%s'", pattern.c_str());
        exitLink(1);
    }
    close(fd);
    std::string name(buffer.data());
    deleteAtExit(name);
    return name;
}

namespace {
void removeTemporaries() {
    // unlink, not remove: a temporary is a file, never a directory.
    for (const std::string& path : diag.temporary_files) unlink(path.c_str());
    diag.temporary_files.clear();
}
}  // namespace

void deleteAtExit(const std::string& path) {
    // Stops that call exit() themselves (the arena's out-of-memory stop) remove them too.
    static const bool registered = std::atexit(removeTemporaries) == 0;
    (void)registered;
    diag.temporary_files.push_back(path);
}

void exitLink(int status) { throw LinkExit{status}; }

int finishLink(int status) {
    // Taken out first: a hook that stops the run itself comes back here with none left.
    std::vector<std::function<void()>> hooks;
    hooks.swap(diag.finish_hooks);
    for (auto& hook : hooks) hook();
    std::fflush(stdout);
    std::fflush(stderr);
    removeTemporaries();
    if (status != 0)
        for (const std::string& path : diag.image_outputs) unlink(path.c_str());
    diag.image_outputs.clear();
    return status;
}
