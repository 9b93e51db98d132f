import fc from "fast-check";

// Property tests run a fixed sequence of cases: a failure found once is found again on every run,
// and its counterexample is printed with the path to replay it.
export const PROPERTY_SEED = 20261217;

export function checkProperty<Ts extends [unknown, ...unknown[]]>(
  property: fc.IPropertyWithHooks<Ts>,
  numRuns = 500,
): void {
  fc.assert(property, { seed: PROPERTY_SEED, numRuns });
}

/** Text a hostile or broken writer could leave in local storage: JSON of any shape, or anything at all. */
export const storedText = fc.oneof(
  fc.jsonValue().map((value) => JSON.stringify(value)),
  fc.string({ unit: "binary" }),
  fc.constantFrom("", "null", "{", '{"__proto__":{"polluted":true}}', '{"constructor":{"prototype":{"x":1}}}', "[]", "1e999"),
);
