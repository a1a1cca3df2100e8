// The input list: entries stay where they were made, the links keep the reading order.
#include "linker/lkinput.h"

InputList input_list;

namespace {
InputFile& newInput(const std::string& name, uint8_t kind) {
    InputFile& entry = input_list.storage.emplace_back();
    entry.name = name;
    entry.kind = kind;
    return entry;
}
}  // namespace

InputFile* appendInput(const std::string& name, uint8_t kind) {
    InputFile& entry = newInput(name, kind);
    (input_list.tail ? input_list.tail->next : input_list.head) = &entry;
    input_list.tail = &entry;
    return &entry;
}

InputFile* prependInput(const std::string& name, uint8_t kind) {
    InputFile& entry = newInput(name, kind);
    entry.next = input_list.head;
    input_list.head = &entry;
    if (!input_list.tail) input_list.tail = &entry;
    return &entry;
}

void removeInputAfter(InputFile* previous) {
    InputFile*& link = previous ? previous->next : input_list.head;
    InputFile* gone = link;
    if (!gone) return;
    link = gone->next;
    if (input_list.tail == gone) input_list.tail = previous;
}
