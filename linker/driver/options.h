// The option scan of both front ends: one walk over the gathered arguments into one request
// record, through one table that says which options each kind of link accepts and what they
// mean there; and the usage and --help texts.
#pragma once
#include <string>
#include <vector>

#include "linker/common/link_request.h"
#include "linker/elf/link.h"
#include "linker/text/link.h"

enum class LinkKind { TEXT, ELF };

struct LinkRequest {
    LinkKind kind = LinkKind::TEXT;
    CommonLinkRequest common;
    TextLinkOptions text;
    ElfLinkOptions elf;
};

// An ELF link: --mcu=<device> given, or an argument that does not start with '-' names a file
// that is ELF or a GNU ar archive. The files looked at are kept for the text link, which
// would read them anyway (see prereadFile).
LinkKind decideLinkKind(const std::vector<std::string>& args);
// Scans args (args[0] is the program name) into request, whose kind is decided and whose
// text part already holds the environment's library directory. A refused option or a
// missing value ends the run as that kind of link ends it: a text link at once with the
// usage, an ELF link after reporting every one. --help and --version end it with status 0.
void scanLinkOptions(const std::vector<std::string>& args, LinkRequest& request);
