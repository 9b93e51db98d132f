"use client";

import * as React from "react";
import { Plus, X } from "lucide-react";

import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import {
  booleanFieldValue,
  conditionOperator,
  FILTERABLE_PROPERTY_TYPES,
  newCondition,
  numberFieldValue,
  operatorsFor,
  OPTION_PROPERTY_TYPES,
  withOperator,
  withProperty,
  withValue,
  type ValueKind,
} from "@/lib/integrations/filter-operators";
import { optionAt, optionValue } from "@/lib/integrations/source-settings";
import type { IntegrationProvider } from "@/lib/query/keys";
import type { FilterCondition, SourceProperty } from "@/lib/types";
import { PropertySelect } from "./property-select";
import { PropertyValuePicker } from "./property-value-picker";

export interface FilterConditionEditorProps {
  provider: IntegrationProvider;
  configId: string;
  schema: readonly SourceProperty[];
  conditions: readonly FilterCondition[];
  onChange: (conditions: FilterCondition[]) => void;
}

/** The rows a table's items must all match; every edit hands the whole new list to `onChange`. */
export function FilterConditionEditor({ provider, configId, schema, conditions, onChange }: FilterConditionEditorProps) {
  const replace = (index: number, condition: FilterCondition) =>
    onChange(conditions.map((existing, i) => (i === index ? condition : existing)));

  const add = () => {
    const condition = newCondition(schema);
    if (condition) onChange([...conditions, condition]);
  };

  return (
    <div className="space-y-2">
      {conditions.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          No filter — every row of the table will be listed. Add a condition like{" "}
          <span className="text-foreground">Assignee contains Me</span>.
        </p>
      ) : (
        <ul className="space-y-2">
          {conditions.map((condition, index) => {
            const operator = conditionOperator(condition);
            const property = schema.find((candidate) => candidate.id === condition.propertyId);
            return (
              <li key={index} className="flex flex-wrap items-center gap-2" data-testid="filter-condition">
                <span className="w-8 text-right text-[10px] font-medium uppercase tracking-wide text-muted-foreground">
                  {index === 0 ? "where" : "and"}
                </span>
                <PropertySelect
                  aria-label="Property"
                  schema={schema}
                  types={FILTERABLE_PROPERTY_TYPES}
                  value={condition.propertyId}
                  expectedType={condition.propertyType}
                  allowNone={false}
                  size="sm"
                  className="w-[160px]"
                  onChange={(next) => next && replace(index, withProperty(condition, next))}
                />
                <Select value={operator?.code ?? ""} onValueChange={(code) => replace(index, withOperator(condition, code))}>
                  <SelectTrigger aria-label="Operator" className="h-8 w-[150px] text-xs">
                    <SelectValue placeholder="Operator" />
                  </SelectTrigger>
                  <SelectContent>
                    {operatorsFor(condition.propertyType).map((candidate) => (
                      <SelectItem key={candidate.code} value={candidate.code} className="text-xs">
                        {candidate.label}
                      </SelectItem>
                    ))}
                  </SelectContent>
                </Select>
                {operator && operator.kind !== "none" && (
                  <ConditionValueInput
                    provider={provider}
                    configId={configId}
                    property={property}
                    condition={condition}
                    kind={operator.kind}
                    onChange={(value, label) => replace(index, withValue(condition, value, label))}
                  />
                )}
                <Button
                  variant="ghost"
                  size="icon"
                  className="h-8 w-8"
                  aria-label="Remove condition"
                  onClick={() => onChange(conditions.filter((_, i) => i !== index))}
                >
                  <X className="h-4 w-4" aria-hidden />
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      <Button variant="ghost" size="xs" onClick={add}>
        <Plus className="h-3.5 w-3.5" aria-hidden />
        Add condition
      </Button>
    </div>
  );
}

export interface ConditionValueInputProps {
  provider: IntegrationProvider;
  configId: string;
  property: SourceProperty | undefined;
  condition: FilterCondition;
  kind: ValueKind;
  onChange: (value: FilterCondition["value"], label?: string) => void;
}

const FIELD = "h-8 w-[180px] text-xs";

/** The value field of one condition, by the kind of value its operator takes. */
export function ConditionValueInput({ provider, configId, property, condition, kind, onChange }: ConditionValueInputProps) {
  const text = (value: string) => onChange(value === "" ? undefined : value);
  switch (kind) {
    case "text":
      return (
        <Input aria-label="Value" className={FIELD} placeholder="Value" value={String(condition.value ?? "")} onChange={(e) => text(e.target.value)} />
      );
    case "number":
      return <NumberField value={condition.value} onChange={(value) => onChange(value)} />;
    case "date":
      return (
        <Input aria-label="Value" type="date" className={FIELD} value={String(condition.value ?? "")} onChange={(e) => text(e.target.value)} />
      );
    case "boolean":
      return (
        <Select value={booleanFieldValue(condition.value)} onValueChange={(next) => onChange(next === "true")}>
          <SelectTrigger aria-label="Value" className={FIELD}>
            <SelectValue placeholder="Checked?" />
          </SelectTrigger>
          <SelectContent>
            <SelectItem value="true" className="text-xs">Checked</SelectItem>
            <SelectItem value="false" className="text-xs">Unchecked</SelectItem>
          </SelectContent>
        </Select>
      );
    case "option": {
      const options = property?.options ?? [];
      if (!OPTION_PROPERTY_TYPES.includes(condition.propertyType) || options.length === 0) {
        return (
          <Input aria-label="Value" className={FIELD} placeholder="Option name" value={String(condition.value ?? "")} onChange={(e) => text(e.target.value)} />
        );
      }
      const index = options.findIndex((option) => option.name === condition.value);
      return (
        <Select
          value={index >= 0 ? optionValue(index) : ""}
          onValueChange={(next) => {
            const option = optionAt(options, next);
            if (option) onChange(option.name, option.name);
          }}
        >
          <SelectTrigger aria-label="Value" className={FIELD}>
            <SelectValue placeholder="Option" />
          </SelectTrigger>
          <SelectContent>
            {options.map((option, i) => (
              <SelectItem key={option.id} value={optionValue(i)} className="text-xs">
                {option.name}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      );
    }
    case "user":
    case "page":
      return (
        <PropertyValuePicker
          provider={provider}
          configId={configId}
          propertyId={condition.propertyId}
          value={typeof condition.value === "string" ? condition.value : null}
          valueLabel={condition.valueLabel}
          allowMe={kind === "user"}
          placeholder={kind === "user" ? "Pick a person" : "Pick a page"}
          className="w-[180px]"
          onSelect={(picked) => onChange(picked.id, picked.name)}
        />
      );
    default:
      return null;
  }
}

/** A number field that keeps what is typed and stores only a finite number (0 included). */
function NumberField({ value, onChange }: { value: FilterCondition["value"]; onChange: (value: number | undefined) => void }) {
  const stored = typeof value === "number" ? String(value) : "";
  const [draft, setDraft] = React.useState(stored);
  // A value changed from outside (another operator cleared it) replaces the draft.
  React.useEffect(() => {
    setDraft((current) => (numberFieldValue(current) === (typeof value === "number" ? value : undefined) ? current : stored));
  }, [stored, value]);
  return (
    <Input
      aria-label="Value"
      type="number"
      className={FIELD}
      placeholder="0"
      value={draft}
      onChange={(event) => {
        setDraft(event.target.value);
        onChange(numberFieldValue(event.target.value));
      }}
    />
  );
}
