// find, get, set, call and dump: the described state of the objects, in the live JSON form.
#include <algorithm>

#include "engine/automation/commands.hpp"
#include "engine/method_call.hpp"
#include "engine/scene_loader.hpp"
#include "engine/world.hpp"

namespace eng::automation::detail {

namespace {

// Walks up to the root; an object without a parent is its own top.
const Object* topOf(const Object* o) {
    while (o->parent()) o = o->parent();
    return o;
}

bool inWorld(const World& w, const Object* top) {
    auto roots = w.roots();
    return std::find(roots.begin(), roots.end(), top) != roots.end();
}

// "name" or "name[n]" among the siblings, as Object::path writes it.
std::string segment(const Object& o) {
    // Counts the same-named siblings that stand before o. With children Coin, Gem, Coin the first
    // Coin gives "Coin" and the second "Coin[1]". It needs a parent, so referenceTo stops before
    // the top object.
    int same = 0;
    for (Object* s : o.parent()->children()) {
        if (s == &o) break;
        if (s->name == o.name) ++same;
    }
    return same ? o.name + "[" + std::to_string(same) + "]" : o.name;
}

// An object of a prefab template (kept outside the scene) cannot be found by path, so it is
// written by the template's name and the path inside it.
Json referenceTo(const World& w, const Object* o) {
    const Object* top = topOf(o);
    if (inWorld(w, top)) return o->path();
    Json j{{"prefab", top->name}};
    if (o != top) {
        std::string rel;
        // Builds the path from its end by putting each parent in front: for Icon inside Row inside
        // the template Card, rel grows from "Icon" to "Row/Icon". The top is left out because
        // "prefab" already names it.
        for (const Object* p = o; p != top; p = p->parent()) rel = segment(*p) + (rel.empty() ? "" : "/" + rel);
        j["path"] = rel;
    }
    return j;
}

// The reverse of referenceTo: takes a scene path or a prefab record and returns the object, or
// throws FieldError so that a caller can put the field's name in front of the reason.
Object* resolveReference(World& w, const Json& v) {
    if (v.is_string()) {
        Object* o = v.get_ref<const std::string&>().empty() ? nullptr : w.find(v.get<std::string>());
        if (!o) throw FieldError("", "no object at \"" + v.get<std::string>() + "\"");
        return o;
    }
    if (v.is_object() && v.contains("prefab") && v["prefab"].is_string()) {
        Object* o = nullptr;
        // SceneError becomes FieldError because the codecs and set catch that type to add the
        // field they were reading.
        try {
            o = w.prefab(v["prefab"].get<std::string>());
        } catch (const SceneError& e) {
            throw FieldError("", e.what());
        }
        if (auto p = v.find("path"); p != v.end()) {
            if (!p->is_string()) throw FieldError("path", "expected a path inside the prefab");
            Object* inner = o->Find(p->get<std::string>());
            if (!inner) throw FieldError("path", "no object \"" + p->get<std::string>() + "\" in the prefab");
            o = inner;
        }
        return o;
    }
    throw FieldError("", "a reference is an object path, {\"prefab\": name} or null");
}

const FieldInfo& fieldOf(const Component& c, const std::string& name) {
    const FieldInfo* f = c.type().findField(name);
    if (!f) throw CommandError(c.typeName() + " has no field \"" + name + "\"");
    return *f;
}

// The accessor expects the address of the described type, which can differ from the Component
// address under multiple inheritance, hence described().
Json fieldValue(Component& c, const FieldInfo& f, const JsonContext& ctx) {
    return f.ops->toJson(f.access(c.described()), ctx);
}

// Recurses through the children and leaves out destroyed ones. Fields marked as not stored are
// written too, since that mark only filters the record form.
Json node(Object& o, const JsonContext& ctx, const World& w) {
    Json n{{"name", o.name}, {"path", referenceTo(w, &o)}, {"active", o.activeSelf()},
           {"activeInHierarchy", o.activeInHierarchy()}};
    Json comps = Json::array();
    for (auto& c : o.components()) {
        Json fields = Json::object();
        for (auto& f : c->type().fields) fields[f.name] = fieldValue(*c, f, ctx);
        comps.push_back(Json{{"type", c->typeName()}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
    }
    n["components"] = std::move(comps);
    Json kids = Json::array();
    for (Object* ch : o.children())
        if (!ch->destroyed()) kids.push_back(node(*ch, ctx, w));
    n["children"] = std::move(kids);
    return n;
}

}  // namespace

// Both callbacks hold w by reference, so the context must not outlive the World. readRef assigns
// before it returns: the objects already exist here, so nothing has to be deferred.
JsonContext liveContext(World& w) {
    JsonContext ctx;
    ctx.mode = JsonMode::Live;
    ctx.strict = true;
    ctx.writeRef = [&w](const Object* o) { return referenceTo(w, o); };
    ctx.readRef = [&w](const Json& v, std::function<void(Object*)> assign) { assign(resolveReference(w, v)); };
    return ctx;
}

Json find(CommandProcessor& p, const Json& c) {
    std::string type = stringArg(c, "component");
    if (!findComponentType(type)) throw CommandError("unknown component \"" + type + "\"");
    bool activeOnly = boolArg(c, "active", true);
    Json paths = Json::array();
    p.world().forEachObject(
        [&](Object& o) {
            if (!o.destroyed() && o.GetComponent(type)) paths.push_back(o.path());
        },
        !activeOnly);
    return Json{{"paths", std::move(paths)}};
}

Json get(CommandProcessor& p, const Json& c) {
    Component& comp = componentOf(objectAt(p.world(), stringArg(c, "path")), stringArg(c, "component"));
    std::string field = stringArg(c, "field");
    // The enabled flag belongs to Component itself and is not looked up as a described field, so
    // it is handled first; set does the same.
    if (field == "enabled") return Json{{"value", comp.enabled()}};
    return Json{{"value", fieldValue(comp, fieldOf(comp, field), liveContext(p.world()))}};
}

Json set(CommandProcessor& p, const Json& c) {
    Component& comp = componentOf(objectAt(p.world(), stringArg(c, "path")), stringArg(c, "component"));
    std::string field = stringArg(c, "field");
    if (!c.contains("value")) throw CommandError("missing \"value\"");
    const Json& value = c["value"];
    if (field == "enabled") {
        if (!value.is_boolean()) throw CommandError("enabled: expected a bool, got " + jsonKind(value));
        comp.setEnabled(value.get<bool>());
        return Json{{"value", comp.enabled()}};
    }
    const FieldInfo& f = fieldOf(comp, field);
    JsonContext ctx = liveContext(p.world());
    void* slot = f.access(comp.described());
    // A list or record that fails part way is put back as it was.
    const Json before = f.ops->toJson(slot, ctx);
    // Lists and maps are swapped in once fully read, but records are written member by member, so
    // a failure can leave earlier members changed. If writing the old value back fails as well,
    // that second error is dropped and the first is reported.
    try {
        f.ops->fromJson(value, slot, ctx);
    } catch (const FieldError& e) {
        try {
            f.ops->fromJson(before, slot, ctx);
        } catch (const std::exception&) {
        }
        throw CommandError(e.within(field).what());
    }
    // Answers with the field read back, not with the input: 3.0 sent to an int field is answered
    // as 3.
    return Json{{"value", fieldValue(comp, f, ctx)}};
}

Json call(CommandProcessor& p, const Json& c) {
    Component& comp = componentOf(objectAt(p.world(), stringArg(c, "path")), stringArg(c, "component"));
    std::string method = stringArg(c, "method");
    Json args = c.value("args", Json::array());
    if (args.is_null()) args = Json::array();
    if (!args.is_array()) throw CommandError("\"args\" must be a list");
    return Json{{"value", callMethod(comp, method, args, liveContext(p.world()))}};
}

Json dump(CommandProcessor& p, const Json& c) {
    World& w = p.world();
    JsonContext ctx = liveContext(w);
    // With a path the tree is one node; without one it is a list with a node per root, next to the
    // scene name.
    if (auto path = optionalStringArg(c, "path")) return Json{{"tree", node(objectAt(w, *path), ctx, w)}};
    Json roots = Json::array();
    for (Object* r : w.roots()) roots.push_back(node(*r, ctx, w));
    return Json{{"scene", w.sceneName()}, {"tree", std::move(roots)}};
}

}  // namespace eng::automation::detail
