#pragma once
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace ls {

// A list that every copy of a template shares instead of copying: a figure's clothing pools and
// sound lists are read once with the template and only read after, so twenty thousand copies
// hold one list. Reads as a const std::vector wherever one is wanted. Assigning gives the object
// a list of its own; the others keep theirs (copy on write, never a change seen through a copy).
template <class T>
class SharedList {
public:
    SharedList() = default;
    SharedList(std::vector<T> items) { Put(std::move(items)); }
    SharedList(std::initializer_list<T> items) { Put(std::vector<T>(items)); }

    const std::vector<T>& items() const { return items_ ? *items_ : Empty(); }
    operator const std::vector<T>&() const { return items(); }
    size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const T& operator[](size_t i) const { return items()[i]; }
    const T& front() const { return items().front(); }
    const T& back() const { return items().back(); }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }
    // Whether both read the very same list (a copy and its original, until either is assigned).
    bool SharesWith(const SharedList& o) const { return items_ && items_ == o.items_; }

private:
    static const std::vector<T>& Empty() {
        static const std::vector<T> none;
        return none;
    }
    void Put(std::vector<T> items) {
        if (items.empty()) items_.reset();
        else items_ = std::make_shared<const std::vector<T>>(std::move(items));
    }
    std::shared_ptr<const std::vector<T>> items_;
};

}  // namespace ls
