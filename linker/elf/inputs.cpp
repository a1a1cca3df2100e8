// Reading the inputs of the ELF link (see inputs.h).
//
// Archive rule: as GNU ld. An archive on the command line is searched where it stands: its
// symbol index is walked again and again, pulling every member that defines a symbol still
// undefined, until a walk pulls nothing. The default libraries (-lgcc -lm -lc -l<mcu>, as
// avr-gcc passes them) form one group, searched in turn until no new undefined symbol appears.
#include "linker/elf/inputs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "linker/common/phases.h"
#include "linker/elf/diagnostics.h"
#include "linker/elf/lto_plugin.h"
#include "linker/elf/resolve.h"
#include "linker/elf/target.h"
#include "util/file_prefetch.h"

namespace elf {

namespace {

// The section ids ld uses up when it opens an archive. A library it searched for (-l, the
// default libraries) has its first member checked as an object, which numbers that member's
// sections. An archive named by its path is offered to the LTO plugin as an object instead
// (one id for the plugin's dummy input); its members keep their ids until pulled.
void numberArchiveOpening(LinkContext& link, ArchiveState& state, bool searched) {
    if (!searched) {
        link.stubs.plugin_ids.push_back(link.stubs.next_section_id);
        return;
    }
    const uint32_t first = uint32_t(state.archive.first_member);
    if (!state.archive.has_index || first == 0) return;
    ArchiveMember m;
    elf::Object object;
    std::string why;
    if (!archiveMember(state.archive, first, m, why) ||
        !readObject(state.archive.buffer, m.data_offset, m.size, object, why))
        return;  // not an object: bfd lets that pass, and so do we until it is pulled
    link.stubs.next_section_id = assignSectionIds(object, link.stubs.next_section_id, state.opened_ids[first]);
}

bool memberDefines(LinkContext& link, ArchiveState& state, uint32_t member, const std::string& name) {
    auto& stubs = link.stubs;
    ArchiveMember m;
    elf::Object object;
    std::string why;
    if (!archiveMember(state.archive, member, m, why)) return false;
    if (!readObject(state.archive.buffer, m.data_offset, m.size, object, why)) return false;
    // ld opens the member to look (which numbers its sections) and keeps it open.
    if (stubs.enabled && !state.loaded.count(member) && !state.opened_ids.count(member))
        stubs.next_section_id = assignSectionIds(object, stubs.next_section_id, state.opened_ids[member]);
    for (uint32_t i = object.first_global; i < object.symbols.size(); ++i) {
        const elf::Symbol& s = object.symbols[i];
        if (s.name == name) return s.shndx != SHN_UNDEF && s.shndx != SHN_COMMON;
    }
    return false;
}

// Queues again the index entries of the symbols made or changed since the archive last looked.
void takeChanges(LinkContext& link, ArchiveState& state) {
    const std::vector<int>& changed = link.symbols.changed;
    for (; state.changes_seen < changed.size(); ++state.changes_seen) {
        auto first = state.first_entry.find(link.symbols.globals[size_t(changed[state.changes_seen])].name);
        if (first == state.first_entry.end()) continue;
        for (uint32_t i = first->second; i != UINT32_MAX; i = state.next_entry[i])
            if (!state.defined[i] && !state.included[i]) state.pending.insert(i);
    }
}

// ld's walk: the index in its order, again and again until a walk pulls nothing. An entry
// whose symbol has not changed since the walk last looked at it would come out the same (a
// common one's member was opened then), so each walk visits only the pending entries, in
// index order; a pull's new symbols join it, ahead of the walk or for the next one.
void searchArchive(LinkContext& link, ArchiveState& state) {
    Archive& archive = state.archive;
    if (archive.index.empty()) return;
    takeChanges(link, state);
    bool loop;
    do {
        loop = false;
        uint32_t walk = 0;  // the walk's position: the entries before it wait for the next walk
        for (auto next = state.pending.begin(); next != state.pending.end(); next = state.pending.lower_bound(walk)) {
            const uint32_t i = *next;
            state.pending.erase(next);
            walk = i + 1;
            if (state.defined[i] || state.included[i]) continue;
            const uint32_t member = archive.index[i].second;
            if (state.loaded.count(member)) {
                state.included[i] = true;
                continue;
            }
            const int gi = lookup(link, archive.index[i].first, false);
            if (gi < 0) continue;
            const Global& g = link.symbols.globals[size_t(gi)];
            if (g.state == COMMON) {
                if (!memberDefines(link, state, member, g.name)) continue;
            } else if (g.state != UNDEFINED) {
                if (g.state != UNDEFINED_WEAK) state.defined[i] = true;
                continue;
            }
            ArchiveMember m;
            elf::Object object;
            std::string why;
            if (!archiveMember(archive, member, m, why)) {
                error(archive.path + ": " + why);
                exitLink(1);
            }
            const std::string name = archive.path + "(" + m.name + ")";
            if (!readObject(archive.buffer, m.data_offset, m.size, object, why)) {
                error(name + ": " + why);
                exitLink(1);
            }
            object.name = name;
            if (link.options.trace) std::printf("(%s)%s\n", archive.path.c_str(), m.name.c_str());
            object.archive = archive.path;
            state.loaded.insert(member);
            link.inputs.pulls.push_back({int(link.inputs.objects.size()), g.state == COMMON ? g.object : g.referrer, g.name});
            auto opened = state.opened_ids.find(member);
            state.included[i] = true;
            if (offerToLtoPlugin(link, archive.path, m.name, object, opened != state.opened_ids.end(), m.data_offset,
                                 m.size)) {
                // ld puts the plugin's objects after the archive whose member it claimed first.
                if (firstClaimedObject(link) == int(link.inputs.objects.size()) - 1)
                    for (size_t a = 0; a < link.inputs.archives.size(); ++a)
                        if (&link.inputs.archives[a] == &state) link.inputs.lto_rescan_from = a + 1;
            } else {
                loadObject(link, std::move(object), opened == state.opened_ids.end() ? nullptr : &opened->second);
            }
            takeChanges(link, state);
            loop = true;
        }
    } while (loop);
}

// searched: found by the library search (-l), which opens an archive its own way (above).
bool addFile(LinkContext& link, const std::string& path, bool searched) {
    std::string why;
    std::shared_ptr<const Bytes> buffer;
    elf::Object object;
    bool parsed = false;
    if (auto early = link.inputs.prefetched.find(path); early != link.inputs.prefetched.end()) {
        buffer = std::move(early->second.bytes);
        if (early->second.parsed) {
            object = std::move(early->second.object);
            parsed = true;
        }
        link.inputs.prefetched.erase(early);
    } else {
        buffer = Bytes::map(path, why);
    }
    if (!buffer) {
        inputNotOpened(link, path, why, errno);
        return false;
    }
    if (isArchive(*buffer)) {
        ArchiveState& state = link.inputs.archives.emplace_back();
        state.archive.path = path;
        if (!readArchive(buffer, state.archive, why)) {
            error(path + ": " + why);
            return false;
        }
        if (!state.archive.has_index) {
            // No symbol index: build the one ranlib would write, members in order.
            for (uint32_t m = 0; m < state.archive.members.size(); ++m) {
                const ArchiveMember& member = state.archive.members[m];
                elf::Object object;
                if (!readObject(buffer, member.data_offset, member.size, object, why)) {
                    error(path + "(" + member.name + "): " + why);
                    return false;
                }
                for (uint32_t i = object.first_global; i < object.symbols.size(); ++i) {
                    const elf::Symbol& s = object.symbols[i];
                    if (s.shndx != SHN_UNDEF && !s.name.empty() && (s.bind() == STB_GLOBAL || s.bind() == STB_WEAK))
                        state.archive.index.emplace_back(s.name, uint32_t(member.header_offset));
                }
            }
        }
        const auto& index = state.archive.index;
        state.defined.assign(index.size(), false);
        state.included.assign(index.size(), false);
        // The first walk looks at every entry; later ones at what changed (searchArchive).
        state.next_entry.assign(index.size(), UINT32_MAX);
        for (uint32_t i = uint32_t(index.size()); i-- > 0;) {
            auto [first, fresh] = state.first_entry.try_emplace(index[i].first, i);
            if (!fresh) {
                state.next_entry[i] = first->second;
                first->second = i;
            }
        }
        for (uint32_t i = 0; i < index.size(); ++i) state.pending.insert(state.pending.end(), i);
        state.changes_seen = link.symbols.changed.size();
        if (link.stubs.enabled) numberArchiveOpening(link, state, searched);
        return true;
    }
    if (isThinArchive(*buffer)) {
        error(path + ": a thin archive (not supported: make it with `ar rc` without T)");
        return false;
    }
    if (!isElf(*buffer)) {
        error(path + ": not an ELF object or archive (text object modules cannot be linked with ELF objects)");
        return false;
    }
    if (!parsed && !readObject(buffer, 0, buffer->size(), object, why)) {
        error(path + ": " + why);
        return false;
    }
    if (offerToLtoPlugin(link, path, {}, object, false, 0, buffer->size())) {
        if (link.options.trace) std::printf("%s\n", path.c_str());
        if (firstClaimedObject(link) == int(link.inputs.objects.size()) - 1)
            link.inputs.lto_rescan_from = link.inputs.archives.size();
        return true;
    }
    for (const elf::Symbol& sym : object.symbols)
        if (sym.name == "__gnu_lto_slim") {
            error(path + ": an LTO object (-flto) holds no code for a linker without the LTO plugin; "
                         "compile without -flto, or with -ffat-lto-objects");
            return false;
        }
    object.name = path;
    if (link.options.trace) std::printf("%s\n", path.c_str());
    loadObject(link, std::move(object));
    return true;
}

std::string findLibrary(LinkContext& link, const std::string& name) {
    struct stat info{};
    for (const std::string& dir : link.target.search_dirs) {
        std::string path = dir + "/lib" + name + ".a";
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}

// -l:<file>: the file itself in the search directories.
std::string findStartup(LinkContext& link, const std::string& name) {
    struct stat info{};
    for (const std::string& dir : link.target.search_dirs) {
        std::string path = dir + "/" + name;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}

// --start-group ... --end-group: each archive was searched where it stands; then all of the
// group's again and again until a round leaves no new undefined symbol.
// `before`: the count of new undefined symbols when the group started.
void searchGroup(LinkContext& link, size_t first_archive, uint64_t before) {
    auto& archives = link.inputs.archives;
    while (before != link.symbols.new_undefined) {
        before = link.symbols.new_undefined;
        for (size_t a = first_archive; a < archives.size(); ++a) searchArchive(link, archives[a]);
    }
}

// As ld: each archive of the group is opened and searched in turn, then the group again and
// again until no new undefined symbol appears.
bool loadDefaultLibraries(LinkContext& link, std::vector<std::pair<size_t, size_t>>& groups) {
    std::vector<ArchiveState*> group;
    const size_t first = link.inputs.archives.size();
    uint64_t before = link.symbols.new_undefined;
    for (const char* name : {"gcc", "m", "c", ""}) {
        const std::string path = findLibrary(link, *name ? name : link.target.device->name);
        if (path.empty()) {
            if (*name) libraryNotFound(link, name);
            continue;
        }
        if (!addFile(link, path, true)) continue;
        group.push_back(&link.inputs.archives.back());
        searchArchive(link, *group.back());
    }
    if (anyErrors(link)) return false;
    while (before != link.symbols.new_undefined) {
        before = link.symbols.new_undefined;
        for (ArchiveState* state : group) searchArchive(link, *state);
    }
    groups.emplace_back(first, link.inputs.archives.size());
    return true;
}

// Once every input is read, the LTO plugin compiles what it claimed. As ld: the objects it
// adds are loaded, the archives that stand after the first claimed file are searched again in
// their order (a group until no new undefined symbol appears), then the libraries it adds. In
// ld's file order the added objects follow the first claimed file, and every archive member
// loaded now comes after all that was loaded before.
bool completeLtoInputs(LinkContext& link, const std::vector<std::pair<size_t, size_t>>& groups) {
    auto& inputs = link.inputs;
    const size_t objects_read = inputs.objects.size(), archives_read = inputs.archives.size();
    std::vector<ElfLinkInput> added;
    const int first_claimed = firstClaimedObject(link);
    // --time-phases: the plugin's compilation apart from the link's own work.
    if (first_claimed >= 0) beginPhase("lto plugin");
    if (!ltoAllSymbolsRead(link, added)) return false;
    if (first_claimed < 0) return true;
    beginPhase("lto inputs");
    // The plugin's objects, then the archives after the first claimed file again, then its
    // libraries (the order of the members ld pulls then).
    for (const ElfLinkInput& input : added) {
        if (input.kind != ElfLinkInput::FILE_NAME) continue;
        const size_t objects_before = inputs.objects.size();
        if (addFile(link, input.name, false) && inputs.objects.size() > objects_before)
            inputs.objects.back().lto_output = true;
    }
    if (anyErrors(link)) return false;
    auto group = groups.begin();  // in the order of the archives
    for (size_t a = inputs.lto_rescan_from; a < archives_read;) {
        while (group != groups.end() && group->first < a) ++group;
        if (group == groups.end() || group->first != a) {
            searchArchive(link, inputs.archives[a++]);
            continue;
        }
        uint64_t before;
        do {
            before = link.symbols.new_undefined;
            for (size_t k = group->first; k < group->second; ++k) searchArchive(link, inputs.archives[k]);
        } while (before != link.symbols.new_undefined);
        a = std::max(group->second, a + 1);
    }
    for (const ElfLinkInput& input : added) {
        if (input.kind != ElfLinkInput::LIBRARY) continue;
        const std::string path = findLibrary(link, input.name);
        if (path.empty()) {
            libraryNotFound(link, input.name);
            continue;
        }
        const size_t archives_before = inputs.archives.size();
        if (addFile(link, path, true) && inputs.archives.size() > archives_before) searchArchive(link, inputs.archives.back());
    }
    if (anyErrors(link)) return false;
    std::vector<int> order;
    order.reserve(inputs.objects.size());
    for (int o = 0; o <= first_claimed; ++o) order.push_back(o);
    for (size_t o = objects_read; o < inputs.objects.size(); ++o)
        if (inputs.objects[o].elf.archive.empty()) order.push_back(int(o));
    for (size_t o = size_t(first_claimed) + 1; o < objects_read; ++o) order.push_back(int(o));
    for (size_t o = objects_read; o < inputs.objects.size(); ++o)
        if (!inputs.objects[o].elf.archive.empty()) order.push_back(int(o));
    inputs.file_order = std::move(order);
    return true;
}

// The sizes of a device known from its device-specs file: the start-up object's region symbols.
void takeSpecDeviceSizes(LinkContext& link) {
    auto& globals = link.symbols.globals;
    auto& target = link.target;
    auto region = [&](const char* name, uint32_t& field) {
        const int gi = lookup(link, name, false);
        if (gi >= 0 && globals[size_t(gi)].state == DEFINED && globals[size_t(gi)].shndx == SHN_ABS)
            field = globals[size_t(gi)].value;
    };
    region("__TEXT_REGION_LENGTH__", target.spec_device.flash_size);
    region("__DATA_REGION_LENGTH__", target.spec_device.ram_size);
    region("__EEPROM_REGION_LENGTH__", target.spec_device.eeprom_size);
    uint32_t origin = 0;
    region("__DATA_REGION_ORIGIN__", origin);
    if (origin) target.spec_device.ram_start = origin & 0xFFFF;
    if (target.spec_device.data_start_given && !link.options.ld_mode) target.data_origin = 0x800000 + target.spec_device.ram_start;
}

// The start-up object and the files the command line names, read all at once; the first of
// each path only (a file named twice is read again where it stands, as before).
void prefetchInputs(LinkContext& link, const std::string& crt_path) {
    std::vector<std::string> paths;
    if (!crt_path.empty()) paths.push_back(crt_path);
    for (const ElfLinkInput& input : link.options.inputs)
        if (input.kind == ElfLinkInput::FILE_NAME) paths.push_back(input.name);
    // Each object is read on the thread that read its file: that depends on the file alone.
    std::vector<PrefetchedInput> ready(paths.size());
    prefetchFiles(paths, kLargestReadInput, [&](size_t k, PrefetchedFile& file) {
        if (file.bytes.empty()) return;
        ready[k].bytes = Bytes::adopt(std::move(file.bytes));
        std::string why;
        if (isElf(*ready[k].bytes))
            ready[k].parsed = readObject(ready[k].bytes, 0, ready[k].bytes->size(), ready[k].object, why);
    });
    size_t globals = 0;
    for (size_t k = 0; k < paths.size(); ++k) {
        if (!ready[k].bytes) continue;
        if (ready[k].parsed) globals += ready[k].object.symbols.size() - ready[k].object.first_global;
        link.inputs.prefetched.try_emplace(paths[k], std::move(ready[k]));
    }
    // Room for the globals these objects name and as many again from the libraries, so that
    // the table is not copied as it grows.
    link.symbols.globals.reserve(2 * globals);
}

}  // namespace

bool loadInputs(LinkContext& link) {
    auto& target = link.target;
    startLtoPlugin(link);
    std::vector<std::pair<size_t, size_t>> groups;  // archive index ranges of the groups
    // -t: as ld, the emulation, then each object as it is loaded.
    if (link.options.trace)
        std::printf("%s: mode %s\n", diag.program_name.c_str(),
                    link.options.emulation.empty() ? "avr2" : link.options.emulation.c_str());
    std::string crt_path;
    if (target.device && !link.options.no_startfiles) {
        const std::string crt = "crt" + std::string(target.device->name) + ".o";
        crt_path = findStartup(link, crt);
        if (crt_path.empty()) {
            error("cannot find the start-up object " + crt + " (is avr-libc installed?)");
            return false;
        }
    }
    prefetchInputs(link, crt_path);
    if (!crt_path.empty()) addFile(link, crt_path, false);
    // The archives of the open group (--start-group), from where it started in the list.
    bool in_group = false;
    size_t group_first = 0;
    uint64_t group_undefined = 0;
    for (const ElfLinkInput& input : link.options.inputs) {
        if (input.kind == ElfLinkInput::GROUP_START) {
            in_group = true;
            group_first = link.inputs.archives.size();
            group_undefined = link.symbols.new_undefined;
            continue;
        }
        if (input.kind == ElfLinkInput::GROUP_END) {
            if (in_group) searchGroup(link, group_first, group_undefined);
            if (in_group) groups.emplace_back(group_first, link.inputs.archives.size());
            in_group = false;
            continue;
        }
        std::string path = input.name;
        // -l:<file> is searched for as -l<name> is, and bfd opens both the same way.
        const bool searched = input.kind == ElfLinkInput::LIBRARY || input.kind == ElfLinkInput::LIBRARY_FILE;
        if (searched) {
            const bool file = input.kind == ElfLinkInput::LIBRARY_FILE;
            path = file ? findStartup(link, input.name) : findLibrary(link, input.name);
            if (path.empty()) {
                libraryNotFound(link, (file ? ":" : "") + input.name);
                continue;
            }
        }
        const size_t archives_before = link.inputs.archives.size();
        if (!addFile(link, path, searched)) continue;
        if (link.inputs.archives.size() > archives_before) searchArchive(link, link.inputs.archives.back());
    }
    if (in_group) {  // ld closes a group the command line left open
        searchGroup(link, group_first, group_undefined);
        groups.emplace_back(group_first, link.inputs.archives.size());
    }
    if (anyErrors(link)) return false;
    if (target.device && !link.options.no_default_libs && !loadDefaultLibraries(link, groups)) return false;
    if (link.lto && !completeLtoInputs(link, groups)) return false;
    if (link.inputs.objects.empty()) {
        error("no input objects");
        return false;
    }
    if (target.device == &target.spec_device) takeSpecDeviceSizes(link);
    return true;
}

}  // namespace elf
