#pragma once

namespace ls {

class GameObject;

// A behaviour that answers a sensing volume's "SeeNewObject". The volume still finds its receivers
// by that message, in component order, and a receiver that has this is called with the object in
// hand: the message would carry a handle that each receiver looks up again, a cache miss for every
// one of the hundreds of thousands of reports a second. A class that has it registers this same
// function as its "SeeNewObject".
class SeesObjects {
public:
    virtual void SeeNewObject(GameObject* obj) = 0;

protected:
    SeesObjects() = default;
    SeesObjects(const SeesObjects&) = default;
    SeesObjects& operator=(const SeesObjects&) = default;
    ~SeesObjects() = default;
};

}  // namespace ls
