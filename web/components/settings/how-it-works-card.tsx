import * as React from "react";
import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/card";

/** A settings page's "How it works" card: one bullet per point, its term in bold, then its text. */
export function HowItWorksCard({ points }: { points: readonly (readonly [term: string, text: string])[] }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle className="text-base">How it works</CardTitle>
      </CardHeader>
      <CardContent>
        <ul className="space-y-2 text-sm text-muted-foreground">
          {points.map(([term, text]) => (
            <li key={term}>
              {"• "}
              <strong className="font-semibold text-foreground">{term}</strong>
              {text}
            </li>
          ))}
        </ul>
      </CardContent>
    </Card>
  );
}
