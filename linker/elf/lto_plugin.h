// Hosting GCC's LTO plugin as GNU ld hosts it: every object and archive member is offered
// to it, the intermediate code's symbols take part in resolution and archive selection, and
// once every input is read the plugin compiles the code it claimed into objects the link
// then loads (with the libraries it passes through), as ld inserts them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "linker/elf/context.h"

namespace elf {

// Loads a plugin that is not GCC's before any input is read (GCC's waits for an object that
// needs it: offerToLtoPlugin).
void startLtoPlugin(LinkContext& link);
// Whether inputs are offered to a loaded plugin still (until all symbols are read).
bool ltoClaiming(const LinkContext& link);
// Offers `size` bytes at `offset` of the file at `path` (an object, or an archive member named
// `name`), read as `real`, to the plugin, which is loaded for the first object that needs it
// (ld's -plugin, --plugin=, or for a slim LTO object avr-gcc's; errors end the link). When the
// plugin claims them, their symbols are loaded in its place and true is returned. numbered:
// bfd has numbered the real object's sections already.
bool offerToLtoPlugin(LinkContext& link, const std::string& path, const std::string& name, const Object& real,
                      bool numbered, size_t offset, size_t size);
// Whether any input was claimed, and the first claimed object (ld inserts the plugin's
// objects after it).
int firstClaimedObject(const LinkContext& link);
// The plugin's all-symbols-read: it answers from the resolution and compiles; `added` gets
// the objects (FILE_NAME) and libraries (LIBRARY) it adds, in order. False: the link fails
// (reported with the plugin's message).
bool ltoAllSymbolsRead(LinkContext& link, std::vector<ElfLinkInput>& added);
// Where the own command line finds avr-gcc's plugin: `avr-gcc -print-prog-name` would not
// (it is no program), so the highest gcc version's directory, as the libraries' search.
std::string defaultLtoPluginPath(const LinkContext& link);

}  // namespace elf
