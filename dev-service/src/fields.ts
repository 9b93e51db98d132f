// Reading the fields of a JSON body. Each reader checks one value and throws an
// `HttpError` 400 that names the field, so a route states its body in one table.
import { HttpError, type Request } from "./http.ts";
import { parseDay, parseZonedInstant } from "./days.ts";

export type Reader<T> = (value: unknown, name: string) => T;

export const invalid = (name: string, expected: string): never => {
  throw new HttpError(400, `Invalid ${name}: expected ${expected}`);
};

export const text: Reader<string> = (v, name) => (typeof v === "string" ? v : invalid(name, "a text"));
export const nonEmptyText: Reader<string> = (v, name) =>
  typeof v === "string" && v.trim() !== "" ? v : invalid(name, "a non-empty text");
export const bool: Reader<boolean> = (v, name) => (typeof v === "boolean" ? v : invalid(name, "true or false"));
export const oneOf = <T extends string>(...values: T[]): Reader<T> => (v, name) =>
  values.includes(v as T) ? (v as T) : invalid(name, `one of ${values.map((x) => JSON.stringify(x)).join(", ")}`);
export const wholeNumber = (min: number, max: number): Reader<number> => (v, name) =>
  Number.isInteger(v) && (v as number) >= min && (v as number) <= max ? (v as number) : invalid(name, `a whole number from ${min} to ${max}`);
export const day: Reader<string> = (v, name) => (typeof v === "string" && parseDay(v) ? v : invalid(name, "a yyyy-MM-dd day"));
/** An ISO-8601 instant with its zone ("Z" or an offset), answered as UTC. */
export const instant: Reader<string> = (v, name) => {
  const ms = parseZonedInstant(v);
  return ms === null ? invalid(name, "an ISO-8601 instant with its zone") : new Date(ms).toISOString();
};
export const color: Reader<string> = (v, name) =>
  typeof v === "string" && /^#[0-9a-fA-F]{6}$/.test(v) ? v : invalid(name, 'a colour "#rrggbb"');
export const nullable = <T>(reader: Reader<T>): Reader<T | null> => (v, name) => (v === null ? null : reader(v, name));
export const listOf = <T>(reader: Reader<T>): Reader<T[]> => (v, name) =>
  Array.isArray(v) ? v.map((item, i) => reader(item, `${name}[${i}]`)) : invalid(name, "a list");
/** Any JSON object; the route looks inside itself. */
export const object: Reader<Record<string, unknown>> = (v, name) =>
  v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : invalid(name, "an object");

type Spec = Record<string, Reader<unknown>>;
export type Fields<S extends Spec> = { [K in keyof S]?: ReturnType<S[K]> };

/** The request's body as an object; 400 for anything else. */
export function bodyObject(req: Request): Record<string, unknown> {
  const body = req.body;
  if (body === null || typeof body !== "object" || Array.isArray(body)) throw new HttpError(400, "Expected a JSON object");
  return body as Record<string, unknown>;
}

/**
 * The fields of the body that `spec` names, read by their readers; a field that is
 * absent stays absent (`undefined`), so a partial update changes only what was sent.
 * A field the spec does not know is refused, and so is a missing `required` one.
 */
export function readFields<S extends Spec>(body: Record<string, unknown>, spec: S, required: (keyof S)[] = []): Fields<S> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(body)) {
    if (!Object.hasOwn(spec, key)) throw new HttpError(400, `Unknown field: ${key}`);
    if (value === undefined) continue;
    out[key] = spec[key](value, key);
  }
  for (const key of required) {
    if (!(key in out)) throw new HttpError(400, `${String(key)} is required`);
  }
  return out as Fields<S>;
}

/** A query parameter that must be present and not empty. */
export function queryParam(req: Request, name: string): string {
  const value = req.query.get(name);
  if (value === null || value === "") throw new HttpError(400, `${name} is required`);
  return value;
}
