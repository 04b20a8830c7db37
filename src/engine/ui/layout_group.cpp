/*
 * Counts layout rebuild requests per object id, forced and marked ones apart, in a service each
 * world holds for itself. A request only raises a counter and computes no rectangle; the queries
 * read the counters back through one shared lookup.
 */
#include "engine/ui/layout_group.hpp"

#include <map>

#include "engine/object.hpp"
#include "engine/world.hpp"

namespace eng {

ENG_COMPONENT(HorizontalLayoutGroup);
ENG_COMPONENT(VerticalLayoutGroup);
ENG_COMPONENT(LayoutElement);
ENG_COMPONENT(ContentSizeFitter);

namespace {

// Per world, by object id.
struct RebuildRequests {
    std::map<int, int> forced, marked;
};

RebuildRequests& requests(World& w) {
    if (auto* r = w.service<RebuildRequests>()) return *r;
    return w.setService(std::make_unique<RebuildRequests>());
}

int countOf(const Object* o, std::map<int, int> RebuildRequests::*which) {
    if (!o) return 0;
    auto* r = o->world().service<RebuildRequests>();
    // A world without the service has had no request yet, so the query answers 0 and does not
    // create it.
    if (!r) return 0;
    auto it = (r->*which).find(o->instanceID());
    return it == (r->*which).end() ? 0 : it->second;
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(Object* o) {
    if (o) ++requests(o->world()).forced[o->instanceID()];
}

void LayoutRebuilder::MarkLayoutForRebuild(Object* o) {
    if (o) ++requests(o->world()).marked[o->instanceID()];
}

int LayoutRebuilder::forcedRebuilds(const Object* o) { return countOf(o, &RebuildRequests::forced); }
int LayoutRebuilder::markedRebuilds(const Object* o) { return countOf(o, &RebuildRequests::marked); }

}  // namespace eng
