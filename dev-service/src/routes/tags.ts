import type { Context } from "../server.ts";
import { HttpError, json, type Reply, type Router } from "../http.ts";
import { bodyObject, bool, color, nonEmptyText, nullable, queryParam, readFields, text } from "../fields.ts";
import type { Tag } from "../records.ts";
import { newId } from "../store.ts";
import { signedIn } from "./auth-guard.ts";

type StoredTag = Tag & { userId: string };

/** The user's tags as a tree: contexts at the top, each with its channels. */
export function tagTree(context: Context, userId: string) {
  const own = context.data.tags.filter((t) => t.userId === userId).map(({ userId: _owner, ...tag }) => tag);
  return own
    .filter((t) => t.parentId === null)
    .map((parent) => ({ ...parent, children: own.filter((t) => t.parentId === parent.id).map((c) => ({ ...c, children: [] })) }));
}

const TAG_FIELDS = {
  name: nonEmptyText,
  color,
  isPersonal: bool,
  isDefault: bool,
  parentId: nullable(text),
};

function present({ userId: _owner, ...tag }: StoredTag) {
  return tag;
}

function ownTag(context: Context, userId: string, id: string): StoredTag {
  const tag = context.data.tags.find((t) => t.id === id && t.userId === userId);
  if (!tag) throw new HttpError(404, "Tag not found");
  return tag;
}

/** The tree has two levels: a channel's parent is one of the user's contexts. */
function checkParent(context: Context, userId: string, parentId: string | null) {
  if (parentId === null) return;
  const parent = context.data.tags.find((t) => t.id === parentId && t.userId === userId);
  if (!parent) throw new HttpError(400, "Unknown parentId");
  if (parent.parentId !== null) throw new HttpError(400, "A channel cannot hold channels");
}

/** Only contexts carry the flags; a channel is stored with both false. */
function checkFlags(parentId: string | null, isPersonal: boolean, isDefault: boolean) {
  if (parentId !== null && (isPersonal || isDefault)) {
    throw new HttpError(400, "Only a context can be personal or default");
  }
}

const sameName = (a: string, b: string) => a.trim().normalize("NFC").toLowerCase() === b.trim().normalize("NFC").toLowerCase();

/** Two contexts, or two channels of one context, never share a name (trimmed, whatever the case). */
function checkNameFree(context: Context, userId: string, parentId: string | null, name: string, self?: StoredTag) {
  const taken = context.data.tags.find((t) => t.userId === userId && t.parentId === parentId && t !== self && sameName(t.name, name));
  if (!taken) return;
  throw new HttpError(409, parentId === null
    ? `A context named "${taken.name}" already exists`
    : `This context already has a channel named "${taken.name}"`);
}

/** At most one default context: marking one clears the flag on the others. */
function keepOneDefault(context: Context, tag: StoredTag) {
  if (!tag.isDefault) return;
  for (const other of context.data.tags) {
    if (other !== tag && other.userId === tag.userId && other.isDefault) other.isDefault = false;
  }
}

export function registerTagRoutes(router: Router, context: Context) {
  router.get("/api/tags", signedIn(context, (_req, userId) => json(tagTree(context, userId))));

  router.post("/api/tags", signedIn(context, (req, userId): Reply => {
    const fields = readFields(bodyObject(req), TAG_FIELDS, ["name", "color"]);
    const parentId = fields.parentId ?? null;
    const isPersonal = fields.isPersonal ?? false;
    const isDefault = fields.isDefault ?? false;
    checkParent(context, userId, parentId);
    checkFlags(parentId, isPersonal, isDefault);
    checkNameFree(context, userId, parentId, fields.name!);
    const tag: StoredTag = {
      id: newId("tag"), userId, name: fields.name!.trim(), color: fields.color!, isPersonal, isDefault, parentId,
    };
    context.data.tags.push(tag);
    keepOneDefault(context, tag);
    return json(present(tag), 201);
  }));

  router.patch("/api/tags", signedIn(context, (req, userId): Reply => {
    const tag = ownTag(context, userId, queryParam(req, "id"));
    const { id, ...body } = bodyObject(req);
    if (id !== undefined && id !== tag.id) throw new HttpError(400, "id does not match the tag");
    const fields = readFields(body, TAG_FIELDS);
    // A tag keeps its parent for life.
    if (fields.parentId !== undefined && fields.parentId !== tag.parentId) {
      throw new HttpError(400, "A tag cannot change its parent");
    }
    const isPersonal = fields.isPersonal ?? tag.isPersonal;
    const isDefault = fields.isDefault ?? tag.isDefault;
    checkFlags(tag.parentId, isPersonal, isDefault);
    if (fields.name !== undefined) checkNameFree(context, userId, tag.parentId, fields.name, tag);
    if (fields.name !== undefined) tag.name = fields.name.trim();
    if (fields.color !== undefined) tag.color = fields.color;
    tag.isPersonal = isPersonal;
    tag.isDefault = isDefault;
    keepOneDefault(context, tag);
    return json(present(tag));
  }));

  // A context goes with its channels; the tasks filed under any of them keep no tag.
  router.delete("/api/tags", signedIn(context, (req, userId): Reply => {
    const tag = ownTag(context, userId, queryParam(req, "id"));
    const doomed = new Set(
      context.data.tags.filter((t) => t.userId === userId && (t === tag || t.parentId === tag.id)).map((t) => t.id),
    );
    context.data.tags = context.data.tags.filter((t) => t.userId !== userId || !doomed.has(t.id));
    const now = new Date().toISOString();
    for (const task of context.data.tasks) {
      if (task.userId === userId && task.tagId !== null && doomed.has(task.tagId)) {
        task.tagId = null;
        task.updatedAt = now;
      }
    }
    return { status: 204, empty: true };
  }));
}
