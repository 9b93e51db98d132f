import * as React from "react";

import { cn } from "@/lib/utils";

import { displayNameOf, initialsOf } from "./account";

export interface UserAvatarProps {
  name: string | null | undefined;
  email: string | null | undefined;
  image: string | null | undefined;
  /** Diameter in pixels. */
  size: number;
  className?: string;
}

/** The account's picture in a circle, or its initials when it has none (or the picture cannot be loaded). */
export function UserAvatar({ name, email, image, size, className }: UserAvatarProps) {
  const [failed, setFailed] = React.useState(false);
  React.useEffect(() => setFailed(false), [image]);
  const style = { width: size, height: size, fontSize: Math.round(size * 0.38) };
  if (image && !failed) {
    return (
      // The account's picture comes from the sign-in provider; the export has no image optimiser.
      <img
        src={image}
        alt={displayNameOf(name)}
        style={style}
        referrerPolicy="no-referrer"
        onError={() => setFailed(true)}
        className={cn("shrink-0 rounded-full object-cover", className)}
      />
    );
  }
  return (
    <span
      style={style}
      data-testid="user-initials"
      className={cn(
        "inline-flex shrink-0 items-center justify-center rounded-full bg-primary/10 font-semibold text-primary",
        className,
      )}
    >
      {initialsOf(name, email)}
    </span>
  );
}
