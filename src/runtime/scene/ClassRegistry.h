#pragma once
#include <memory>
#include <string_view>
#include <typeindex>
#include <vector>

namespace ls {

class ClassDescriptor;

// Every behaviour class of the runtime and the game, by name and by C++ type. Classes register
// themselves with LS_CLASS before main(); their descriptors are built on first use, so a class
// may name its base wherever the base's registration happens to sit.
class ClassRegistry {
public:
    using BuildFn = std::unique_ptr<ClassDescriptor> (*)();

    static bool Add(std::type_index type, BuildFn build);
    static const ClassDescriptor* Find(std::string_view name);
    static const ClassDescriptor* Find(std::type_index type);
    // For types that must be registered: a missing one is a programming error and aborts.
    static const ClassDescriptor& Of(std::type_index type);
    static const std::vector<const ClassDescriptor*>& All();
    static uint32_t Count();
};

const ClassDescriptor& DescriptorOfType(std::type_index type);

}  // namespace ls
