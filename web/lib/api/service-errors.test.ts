// @vitest-environment node
import { describe, expect, it } from "vitest";
import { ApiError } from "./client";
import { getServiceErrorText, importConflictTask } from "./service-errors";

const apiError = (body: string) => new ApiError(`Failed to post to /api/tasks: ${body}`, 409, "/api/tasks");

describe("importConflictTask", () => {
  it.each<[string, Error, string | null]>([
    ["the service's conflict", apiError('{"error":"already_imported","task":{"id":"task-9","title":"x"}}'), "task-9"],
    ["the word without an object", apiError("already_imported"), null],
    ["an object that does not parse", apiError('already_imported {"task": {'), null],
    ["an object without a task", apiError('{"error":"already_imported"}'), null],
    ["a task under another error", apiError('{"error":"forbidden","task":{"id":"task-9"}}'), null],
    ["not an error of the service", new TypeError("Failed to fetch"), null],
  ])("%s", (_name, error, id) => {
    expect(importConflictTask(error)?.id ?? null).toBe(id);
  });
});

describe("getServiceErrorText", () => {
  it.each<[string, unknown, string]>([
    ["the error text of the answer", apiError('{"error":"This table is already added"}'), "This table is already added"],
    ["a non-text error field", apiError('{"error":{"code":1}}'), "fallback"],
    ["a plain-text answer", apiError("Unauthorized"), "fallback"],
    ["something that is not an error", 42, "fallback"],
  ])("%s", (_name, error, expected) => {
    expect(getServiceErrorText(error, "fallback")).toBe(expected);
  });
});
