import * as React from "react";

export interface BrandLogoProps {
  /** Width and height in pixels. */
  size?: number;
  className?: string;
}

/** The Jira mark, drawn in the current colour. */
export function JiraLogo({ size = 16, className }: BrandLogoProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="currentColor" aria-hidden className={className}>
      <path d="M22.16 11.1 12.9 1.84 12 .94 5.03 7.91 1.84 11.1a.85.85 0 0 0 0 1.2l6.37 6.37L12 22.46l6.97-6.97.11-.11 3.08-3.08a.85.85 0 0 0 0-1.2ZM12 14.88 9.12 12 12 9.12 14.88 12 12 14.88Z" />
      <path
        d="M12 9.12a4.85 4.85 0 0 1-.02-6.84L5.02 9.23l3.79 3.79L12 9.12Z"
        opacity="0.75"
      />
      <path d="m14.89 11.99-2.89 2.89a4.85 4.85 0 0 1 0 6.86l6.98-6.97-4.09-2.78Z" opacity="0.75" />
    </svg>
  );
}

/** The Notion mark, drawn in the current colour. */
export function NotionLogo({ size = 16, className }: BrandLogoProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="currentColor" aria-hidden className={className}>
      <path
        fillRule="evenodd"
        d="M4.46 4.2c.75.61 1.03.56 2.43.47l13.2-.8c.28 0 .05-.28-.05-.32L17.85 2c-.42-.33-.98-.7-2.06-.61L3.01 2.33c-.47.05-.56.28-.37.47l1.82 1.4Zm.79 3.08v13.89c0 .75.37 1.03 1.22.98l14.51-.84c.84-.05.94-.56.94-1.17V6.34c0-.6-.23-.93-.75-.88l-15.16.88c-.56.05-.76.33-.76.94Zm14.32.75c.09.42 0 .84-.42.89l-.7.14v10.25c-.61.33-1.17.52-1.64.52-.75 0-.94-.24-1.5-.94L10.73 11.7v6.93l1.45.33s0 .84-1.17.84l-3.22.19c-.1-.19 0-.66.32-.75l.85-.23V9.85l-1.17-.1c-.1-.42.14-1.03.8-1.07l3.46-.24 4.77 7.3V9.29l-1.22-.14c-.09-.52.28-.89.75-.93l3.23-.19Z"
      />
    </svg>
  );
}
