// The area list and its lookup by name.
#include "linker/text/area_list.h"

AreaList area_list;

Area* findArea(std::string_view name) {
    auto it = area_list.by_name.find(std::string(name));
    return it == area_list.by_name.end() ? nullptr : it->second;
}
