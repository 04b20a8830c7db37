/*
 * Builds object trees from scene and prefab JSON. build() walks the objects depth first,
 * addComponent() and applyFields() fill in their components, and buildPrefabInstance() builds a
 * nested prefab and lays the instance's overrides over it. References met on the way are only
 * queued; resolve() sets them once the whole tree stands, so a path may name an object that comes
 * later in the file. Errors found in the files are thrown as SceneError with the file, object path
 * and field.
 */
#include "engine/scene_loader.hpp"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/world.hpp"

namespace eng {

// One builder serves one load. The reference queue and the cache of parsed files are shared by all
// the nested prefabs of that load and end with it.
class SceneBuilder {
public:
    SceneBuilder(World& w, std::filesystem::path file) : w_(w), file_(std::move(file)) {}

    std::vector<std::unique_ptr<Object>> scene() {
        Json j = parse(file_);
        if (!j.is_object()) fail("", "", "a scene file must be a JSON object");
        // Checked before the missing list, so a misspelt key is reported by its own name:
        // {"object": []} complains about "object", not about missing objects.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "objects") fail("", it.key(), "unknown member of a scene");
        if (!j.contains("objects") || !j["objects"].is_array()) fail("", "objects", "missing list of objects");
        std::vector<std::unique_ptr<Object>> roots;
        // The scope, and each copy of it in the queue, points at the local roots vector. That
        // holds only until scene() returns, so resolve() has to run before then.
        Scope scope{file_, nullptr, &roots};
        for (auto& o : j["objects"]) roots.push_back(build(o, nullptr, "", scope, 0));
        resolve();
        return roots;
    }

    std::unique_ptr<Object> prefab() {
        Json j = parse(file_);
        std::unique_ptr<Object> root;
        Scope scope{file_, nullptr, nullptr};
        root = buildRootOf(j, scope, 0);
        resolve();
        return root;
    }

private:
    // Where relative paths of a file start.
    struct Scope {
        std::filesystem::path file;
        // Starts null for a prefab too; build() fills it in when it creates the file's root
        // object.
        Object* root;                                // prefab root, or null for a scene
        std::vector<std::unique_ptr<Object>>* roots;  // scene roots
    };
    struct PendingRef {
        Json value;
        // Writes into a field of a component already built, so that component must live until
        // resolve() has run.
        std::function<void(Object*)> set;
        // A copy, because the scope of a nested prefab is a local of buildPrefabInstance() and is
        // gone by the time resolve() reads it.
        Scope scope;
        std::string objectPath, field;
        const void* slot;  // the field the reference is read into
    };

    // Takes the file as an argument because the error may lie in a nested prefab, not in file_.
    // Empty parts are left out. An unnamed child of /A in Start.json gives "Start.json: /A/?:
    // name: missing".
    [[noreturn]] static void failAt(const std::filesystem::path& file, const std::string& objectPath, const std::string& field,
                                    const std::string& problem) {
        std::string m = file.string();
        if (!objectPath.empty()) m += ": " + objectPath;
        if (!field.empty()) m += ": " + field;
        throw SceneError(m + ": " + problem);
    }
    [[noreturn]] void fail(const std::string& objectPath, const std::string& field, const std::string& problem) const {
        failAt(file_, objectPath, field, problem);
    }

    // Each file is read and parsed once per load, however many instances name it. Callers get
    // their own copy of the JSON.
    Json parse(const std::filesystem::path& file) {
        if (auto it = cache_.find(file.string()); it != cache_.end()) return it->second;
        std::ifstream in(file);
        if (!in) failAt(file, "", "", "cannot open the file");
        std::stringstream ss;
        ss << in.rdbuf();
        try {
            Json j = parseJsonText(ss.str());
            cache_[file.string()] = j;
            return j;
        } catch (const JsonTextError& e) {
            failAt(file, "", "", std::string("malformed JSON: ") + e.what());
        }
    }

    std::unique_ptr<Object> buildRootOf(const Json& j, Scope& scope, int depth) {
        auto root = build(j, nullptr, "", scope, depth, /*isFileRoot=*/true);
        return root;
    }

    // A member of the wrong type counts as missing and gives def. A "prefab" that is not a string
    // thus becomes an empty name, which buildPrefabInstance() reports.
    static std::string str(const Json& j, const char* key, const std::string& def = {}) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : def;
    }

    // Returns the object to its owner-to-be: the parent's children_ or the scene's roots. parent
    // is only a back pointer. depth counts nested prefabs, not levels of children, so children get
    // it unchanged.
    std::unique_ptr<Object> build(const Json& j, Object* parent, const std::string& parentPath, Scope& scope, int depth,
                                  bool isFileRoot = false) {
        const auto& file = scope.file;
        if (!j.is_object()) failAt(file, parentPath, "", "an object must be a JSON object");
        if (j.contains("prefab")) return buildPrefabInstance(j, parent, parentPath, scope, depth);
        if (!j.contains("name") || !j["name"].is_string()) failAt(file, parentPath + "/?", "name", "missing");
        std::string path = parentPath + "/" + j["name"].get<std::string>();
        auto o = std::make_unique<Object>(w_, j["name"].get<std::string>());
        o->parent_ = parent;
        // Must come before the components are read: applyFields() copies the scope into each
        // queued reference, and a copy taken earlier would have a null root, so its relative paths
        // would find nothing.
        if (isFileRoot && !scope.roots) scope.root = o.get();
        // Every member is visited, so an unknown key is an error instead of being ignored. Lists
        // are only checked for their shape here and are built after the loop.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            try {
                if (k == "name") continue;
                else if (k == "active") Codec<bool>::fromJson(*it, o->activeSelf_, {});
                else if (k == "tag") Codec<std::string>::fromJson(*it, o->tag, {});
                else if (k == "position") Codec<Vec3>::fromJson(*it, o->localPosition, {});
                else if (k == "scale") Codec<Vec3>::fromJson(*it, o->localScale, {});
                else if (k == "rect") Codec<UIRect>::fromJson(*it, o->rect, {});
                else if (k == "components" || k == "children") {
                    if (!it->is_array()) throw FieldError("", "expected a list");
                } else throw FieldError("", "unknown member of an object");
            } catch (const FieldError& e) {
                failAt(file, path, e.within(k).where(), e.problem());
            }
        }
        if (j.contains("components"))
            for (auto& cj : j["components"]) addComponent(*o, cj, path, scope);
        if (j.contains("children"))
            for (auto& ch : j["children"]) o->children_.push_back(build(ch, o.get(), path, scope, depth));
        return o;
    }

    void addComponent(Object& o, const Json& cj, const std::string& path, Scope& scope) {
        const auto& file = scope.file;
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            failAt(file, path, "components", "each component needs a \"type\"");
        std::string type = cj["type"].get<std::string>();
        const ComponentType* ct = findComponentType(type);
        if (!ct) failAt(file, path, type, "unknown component");
        // Attached first and filled afterwards, so the field addresses recorded as slots are those
        // of the component in the tree.
        Component* c = o.attach(ct->create(), false);
        applyFields(*c, cj, path, scope, true);
    }

    // Serves both a component's first values and a prefab instance's overrides. Only the former
    // carry a "type" member to skip; in an override that key is looked up like any other field.
    void applyFields(Component& c, const Json& fields, const std::string& path, Scope& scope, bool skipType) {
        const auto& file = scope.file;
        const std::string& type = c.typeName();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string& k = it.key();
            if (skipType && k == "type") continue;
            // Stored in the component itself and handled before the field lookup, so a described
            // field with this name would not be reached.
            if (k == "enabled") {
                if (!it->is_boolean()) failAt(file, path, type + ".enabled", "expected a bool");
                c.enabled_ = it->get<bool>();
                continue;
            }
            const FieldInfo* f = c.type().findField(k);
            if (!f) failAt(file, path, type + "." + k, "unknown field");
            JsonContext ctx{JsonMode::Live, true, nullptr, nullptr};
            std::string fieldName = type + "." + k;
            // A value set again (a prefab instance overriding its prefab) replaces the old one,
            // whose references must not be resolved into memory it no longer owns.
            const void* slot = f->access(c.described());
            // Has to run before fromJson, which queues the new references under the same slot. If
            // the prefab queued three entries for this field and the override queues one, only
            // that one remains.
            std::erase_if(pending_, [&](const PendingRef& r) { return r.slot == slot; });
            // scope is held by reference and copied when a reference is read, so this callback is
            // meant for use during the fromJson call below.
            ctx.readRef = [this, &scope, path, fieldName, slot](const Json& v, std::function<void(Object*)> set) {
                pending_.push_back(PendingRef{v, std::move(set), scope, path, fieldName, slot});
            };
            try {
                f->ops->fromJson(*it, f->access(c.described()), ctx);
            } catch (const FieldError& e) {
                failAt(file, path, e.within(fieldName).where(), e.problem());
            }
        }
    }

    // Two scopes are at work: inner for what the prefab file says, outer for what the instance
    // says about it. The prefab is built completely, then its root's members are overridden, then
    // the "set" paths applied, and extra children added last.
    std::unique_ptr<Object> buildPrefabInstance(const Json& j, Object* parent, const std::string& parentPath, Scope& outer,
                                                 int depth) {
        const auto& file = outer.file;
        std::string name = str(j, "prefab");
        std::string path = parentPath + "/" + str(j, "name", name);
        if (name.empty()) failAt(file, path, "prefab", "expected a prefab name");
        // Stops endless recursion. The outermost instance has depth 0 and each prefab inside adds
        // one, so depth 16 still builds and 17 fails.
        if (depth > 16) failAt(file, path, "prefab", "prefabs nest too deep (a prefab that contains itself?)");
        std::filesystem::path pfile;
        try {
            // The error is thrown again through failAt() because assetFile() knows only the name,
            // not which file and object asked for it.
            pfile = assetFile(w_.options().assetsDir, "prefabs", name);
        } catch (const SceneError& e) {
            failAt(file, path, "prefab", e.what());
        }
        // The error-code form: a name the system cannot even look up (too long, say) is unknown too.
        std::error_code missing;
        if (!std::filesystem::exists(pfile, missing)) failAt(file, path, "prefab", "unknown prefab \"" + name + "\"");
        Json pj = parse(pfile);
        Scope inner{pfile, nullptr, nullptr};
        // The prefab's root takes the instance's place directly under parent, with no wrapper
        // object between them.
        auto o = build(pj, parent, parentPath, inner, depth + 1, true);
        inner.root = o.get();
        // The prefab's own references were queued with a scope whose root was set on build.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            try {
                if (k == "prefab") continue;
                else if (k == "name") Codec<std::string>::fromJson(*it, o->name, {});
                else if (k == "active") Codec<bool>::fromJson(*it, o->activeSelf_, {});
                else if (k == "tag") Codec<std::string>::fromJson(*it, o->tag, {});
                else if (k == "position") Codec<Vec3>::fromJson(*it, o->localPosition, {});
                else if (k == "scale") Codec<Vec3>::fromJson(*it, o->localScale, {});
                else if (k == "rect") Codec<UIRect>::fromJson(*it, o->rect, {});
                else if (k == "set" || k == "children") {
                    if (k == "set" && !it->is_object()) throw FieldError("", "expected an object of paths");
                    if (k == "children" && !it->is_array()) throw FieldError("", "expected a list");
                } else throw FieldError("", "unknown member of a prefab instance");
            } catch (const FieldError& e) {
                failAt(file, path, e.within(k).where(), e.problem());
            }
        }
        if (j.contains("set")) {
            for (auto it = j["set"].begin(); it != j["set"].end(); ++it) {
                // An empty key or "." means the instance's root, other keys are paths below it. In
                // an instance at /Enemy, the key "Body/Gun" is reported as /Enemy/Body/Gun.
                Object* target = it.key().empty() || it.key() == "." ? o.get() : o->Find(it.key());
                std::string tpath = path + (it.key().empty() || it.key() == "." ? "" : "/" + it.key());
                if (!target) failAt(file, tpath, "set", "no such object in prefab \"" + name + "\"");
                if (!it->is_object()) failAt(file, tpath, "set", "expected an object");
                for (auto c = it->begin(); c != it->end(); ++c) {
                    if (c.key() == "active") {
                        if (!c->is_boolean()) failAt(file, tpath, "active", "expected a bool");
                        target->activeSelf_ = c->get<bool>();
                        continue;
                    }
                    if (c.key() == "position") {
                        try {
                            Codec<Vec3>::fromJson(*c, target->localPosition, {});
                        } catch (const FieldError& e) {
                            failAt(file, tpath, e.within("position").where(), e.problem());
                        }
                        continue;
                    }
                    // Keys other than "active" and "position" are taken as component types. The
                    // component must already exist on the object: an override changes one but does
                    // not add one.
                    Component* comp = target->GetComponent(c.key());
                    if (!comp) failAt(file, tpath, c.key(), "no such component on this prefab object");
                    if (!c->is_object()) failAt(file, tpath, c.key(), "expected an object of fields");
                    // Overrides are written in the outer file, so their references start from its
                    // roots and not from this prefab's root, and errors name that file.
                    applyFields(*comp, *c, tpath, outer, false);
                }
            }
        }
        // Added after "set" has been applied, so its paths reach only objects the prefab itself
        // brought. These children belong to the outer file and use its scope.
        if (j.contains("children"))
            for (auto& ch : j["children"]) o->children_.push_back(build(ch, o.get(), path, outer, depth));
        return o;
    }

    // In a scene "/A/B" and "A/B" mean the same: the part before the first slash picks a root, the
    // rest is searched below it. In a prefab "A/B" starts below the root and "/A/B" goes to the
    // world. Null means not found, which includes "." in a scene, as a scene has no single root.
    Object* findPath(const Scope& s, std::string_view p) {
        if (p == "." || p.empty()) return s.root;
        if (s.roots) {
            std::string_view rest = p[0] == '/' ? p.substr(1) : p;
            auto slash = rest.find('/');
            auto first = rest.substr(0, slash);
            // The first root with the name decides: if the rest of the path is not below it,
            // neither a later root of that name nor the world is tried.
            for (auto& r : *s.roots)
                if (r->name == first) return slash == std::string_view::npos ? r.get() : r->Find(rest.substr(slash + 1));
            if (p[0] == '/') return w_.find(p);  // objects kept from an earlier scene
            return nullptr;
        }
        if (p[0] == '/') return w_.find(p);
        return s.root ? s.root->Find(p) : nullptr;
    }

    void resolve() {
        // Templates named by references load here, after every object of this file exists.
        for (size_t i = 0; i < pending_.size(); ++i) {
            PendingRef& r = pending_[i];
            Object* target = nullptr;
            if (r.value.is_object() && r.value.contains("prefab") && r.value["prefab"].is_string()) {
                try {
                    // Templates come from the world and do not become part of the tree being
                    // built.
                    target = w_.prefab(r.value["prefab"].get<std::string>());
                } catch (const SceneError& e) {
                    failAt(r.scope.file, r.objectPath, r.field, e.what());
                }
            } else if (r.value.is_string()) {
                target = findPath(r.scope, r.value.get<std::string>());
                if (!target) failAt(r.scope.file, r.objectPath, r.field, "no object at path \"" + r.value.get<std::string>() + "\"");
            } else if (!r.value.is_null()) {
                failAt(r.scope.file, r.objectPath, r.field, "a reference must be a path or {\"prefab\": name}");
            }
            try {
                // The setter may refuse the target with a FieldError, which is reported at the
                // place where the reference was written.
                r.set(target);
            } catch (const FieldError& e) {
                failAt(r.scope.file, r.objectPath, e.within(r.field).where(), e.problem());
            }
        }
        pending_.clear();
    }

    World& w_;
    std::filesystem::path file_;
    std::vector<PendingRef> pending_;
    std::map<std::string, Json> cache_;
};

std::filesystem::path assetFile(const std::filesystem::path& assetsDir, const char* folder, const std::string& name) {
    // The name must be a single path component. Appending an absolute path with operator/ would
    // drop assetsDir and folder altogether. The explicit length 3 keeps the NUL in the searched
    // set, since a view made from the bare literal would end before it.
    const bool oneName = !name.empty() && name != "." && name != ".." &&
                         name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
    if (!oneName) throw SceneError(std::string("\"") + name + "\" is not the name of a file in " + folder);
    return assetsDir / folder / (name + ".json");
}

std::vector<std::unique_ptr<Object>> loadSceneFile(World& w, const std::filesystem::path& file) {
    return SceneBuilder(w, file).scene();
}

std::unique_ptr<Object> loadPrefabFile(World& w, const std::filesystem::path& file) {
    std::error_code missing;
    // Checked up front so that a missing file is reported as an unknown prefab and not with the
    // "cannot open the file" of parse().
    if (!std::filesystem::exists(file, missing)) throw SceneError(file.string() + ": unknown prefab");
    return SceneBuilder(w, file).prefab();
}

}  // namespace eng
