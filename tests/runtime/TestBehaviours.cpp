/*
 * Registers the fields and methods of the shared test behaviours under string names. Recorder's
 * log pointer is not registered, so a test sets it directly on the object.
 */
#include "TestBehaviours.h"

#include "runtime/scene/ClassBuilder.h"

using ls::test::Counter;
using ls::test::Inert;
using ls::test::Recorder;

LS_CLASS(Recorder) {
    c.Field("label", &Recorder::label);
    c.Field("count", &Recorder::count);
    c.Field("speed", &Recorder::speed);
    c.Field("other", &Recorder::other);
    c.Field("peer", &Recorder::peer);
    c.Field("spawn", &Recorder::spawn);
    c.Field("numbers", &Recorder::numbers);
    c.Method<&Recorder::Ping>("Ping");
    c.Method<&Recorder::Add>("Add");
    c.Method<&Recorder::Hello>("Hello");
    c.Method<&Recorder::Later>("Later");
}

LS_CLASS(Counter) { c.Field("frames", &Counter::frames); }

LS_CLASS(Inert) {
    c.Field("value", &Inert::value);
    c.Method<&Inert::Poke>("Poke");
}
